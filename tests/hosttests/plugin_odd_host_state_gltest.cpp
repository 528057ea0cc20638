// Both plugins under GL state a host may leave around a call (host/core/odd_host_state.h):
// a twin instance called under the state must draw the frames of a twin called in the
// default state, to the bit (the light body's over-bright input within a fraction of an 8-bit
// step), and leave the state as it found it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "host/core/odd_host_state.h"
#include "tests/hosttests/pipeline_host_fixture.h"

namespace vyr::test {
namespace {

struct OddCase {
  const char* name;
  const char* plugin;
  unsigned kinds;
  std::vector<std::pair<const char*, float>> settings;
  int width;
  int height;
  int inputWidth;
  int inputHeight;
  std::array<int, 2> padding;
  // Over-bright input only: the light body filters it before its clip in places (see the
  // soak's twins); the key clips it first.
  float tolerance = 0.0f;
};

std::ostream& operator<<(std::ostream& out, const OddCase& c) { return out << c.name; }

class OddHostStateGLTest : public PipelineHostGLTest, public ::testing::WithParamInterface<OddCase> {
 protected:
  const char* PluginPath() const override { return GetParam().plugin; }

  // The performer over an opaque backdrop, as a camera gives it: the light body then lights
  // the whole frame, out to the picture's edges.
  void ShowCameraPicture(double seconds) {
    std::vector<uint8_t> rgba;
    const int width = frame_.size().inputWidth, height = frame_.size().inputHeight;
    host::RenderPerformer(seconds, width, height, &rgba);
    for (size_t i = 0; i < rgba.size(); i += 4) {
      const int x = int(i / 4) % width, y = int(i / 4) / width;
      const int backdrop[3] = {40 + 160 * x / width, 60 + 120 * y / height, 90};
      const int cover = 255 - rgba[i + 3];
      for (size_t c = 0; c < 3; ++c) {
        rgba[i + c] = uint8_t(rgba[i + c] + (backdrop[c] * cover + 127) / 255);
        overBright_ += rgba[i + c] > 128 ? 1 : 0;
      }
      rgba[i + 3] = 255;
    }
    frame_.UploadInput(rgba);
  }

  long overBright_ = 0;  // colour values that go above alpha when doubled

  FFInstanceID Twin() {
    FFInstanceID instance = Instantiate();
    for (const auto& setting : GetParam().settings) Set(instance, setting.first, setting.second);
    return instance;
  }

  // One frame of `instance` with `objects` setting `state` around the call; not through the
  // checker, which holds the host to the contract's defaults.
  Picture ProcessUnder(const host::OddHostObjects& objects, const host::OddHostState& state, FFInstanceID instance,
                       double seconds) {
    EXPECT_TRUE(driver_.SetTime(instance, seconds));
    frame_.ClearOutput();
    FFGLTextureStruct input = frame_.InputTexture();
    BindHostOutput();
    objects.Apply(state, frame_);
    const std::vector<std::string> before = objects.KeptState();
    EXPECT_TRUE(driver_.ProcessFrame(instance, {&input}, frame_.OutputFramebuffer()));
    for (const std::string& line : host::ChangedState(before, objects.KeptState())) ADD_FAILURE() << line;
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    objects.Undo(state, frame_);
    host::ResetGLStateToContract();
    return Output();
  }
};

TEST_P(OddHostStateGLTest, TwinUnderTheStateDrawsTheSameFramesAndLeavesItAsFound) {
  const OddCase& c = GetParam();
  MakeFrame(c.width, c.height, c.inputWidth, c.inputHeight, c.padding);
  host::OddHostObjects objects;
  std::string error;
  ASSERT_TRUE(objects.Create(&error)) << error;
  host::ResetGLStateToContract();
  host::OddHostState state{c.kinds};
  // A stencil lets the left half through (GL's columns run as the picture's).
  const bool stencil = c.kinds & host::kOddStencil;
  const int through = stencil ? c.width / 2 : c.width;
  state.scissorBox = {0, 0, through, c.height};

  // The plain twin sees the over-bright picture's clip.
  if (c.kinds & host::kOddOverBright) frame_.SetInputRange(host::FrameHost::InputRange::kClipped);
  FFInstanceID plain = Twin();
  // The pixel store counts where uploads happen: when an instance is made, too.
  const host::OddHostState madeUnder{c.kinds & host::kOddPixelStore};
  objects.Apply(madeUnder, frame_);
  const std::vector<std::string> before = objects.KeptState();
  FFInstanceID odd = Twin();
  for (const std::string& line : host::ChangedState(before, objects.KeptState())) ADD_FAILURE() << line;
  objects.Undo(madeUnder, frame_);
  ASSERT_NE(odd, nullptr);

  for (int f = 0; f < 3; ++f) {
    ShowCameraPicture(FrameTime(f));
    ASSERT_TRUE(Process(plain, FrameTime(f)));
    const Picture expected = Output();
    const Picture got = ProcessUnder(objects, state, odd, FrameTime(f));
    ASSERT_EQ(got.rgba.size(), expected.rgba.size());
    long differ = 0, masked = 0;
    float largest = 0.0f;
    for (size_t i = 0; i < got.rgba.size(); ++i) {
      if (int(i / 4) % c.width >= through) {
        masked += got.rgba[i] != 0.0f ? 1 : 0;
        continue;
      }
      const float d = std::fabs(got.rgba[i] - expected.rgba[i]);
      differ += d > c.tolerance ? 1 : 0;
      largest = std::max(largest, d);
    }
    EXPECT_EQ(differ, 0) << "frame " << f << ": " << differ << " values differ, by up to " << largest * 255.0f
                         << "/255";
    EXPECT_EQ(masked, 0) << "frame " << f << ": drawn where the host's stencil masks";
  }
  if (c.kinds & host::kOddOverBright) {
    EXPECT_GT(overBright_, 3L * c.width * c.height / 10) << "little of the picture is over-bright";
  }
  objects.Reset();
}

// Debris on: "Material" "Sparks" at full "Debris".
const std::vector<std::pair<const char*, float>> kDebris = {{"Material", 9.0f}, {"Debris", 1.0f}};

INSTANTIATE_TEST_SUITE_P(
    States, OddHostStateGLTest,
    ::testing::Values(
        OddCase{"light body, pixel store", VYRLUMIVEIL_PATH, host::kOddPixelStore, kDebris, 96, 54, 0, 0, {}},
        OddCase{"person key, pixel store", VYRPERSONKEY_PATH, host::kOddPixelStore, {}, 96, 54, 0, 0, {}},
        OddCase{"person key, uniform buffers", VYRPERSONKEY_PATH, host::kOddBuffers, {}, 96, 54, 0, 0, {}},
        OddCase{"light body, stale padding", VYRLUMIVEIL_PATH, host::kOddPadding, {}, 160, 90, 0, 0, {24, 10}},
        // A stabilised input at half size: its texels at the picture's edge straddle the padding.
        OddCase{"light body at half scale, stale padding", VYRLUMIVEIL_PATH, host::kOddPadding,
                {{"Render_Scale", 3.0f}, {"Scope", 1.0f}, {"Edge_Smooth", 0.8f}}, 64, 15, 0, 0, {0, 18}},
        OddCase{"light body with debris, stale padding", VYRLUMIVEIL_PATH, host::kOddPadding, kDebris, 160, 90, 0, 0,
                {24, 10}},
        OddCase{"light body with debris, host stencil", VYRLUMIVEIL_PATH, host::kOddStencil, kDebris, 96, 54, 0, 0, {}},
        OddCase{"person key, host stencil", VYRPERSONKEY_PATH, host::kOddStencil, {}, 96, 54, 0, 0, {}},
        OddCase{"person key, stale padding", VYRPERSONKEY_PATH, host::kOddPadding, {}, 160, 90, 0, 0, {24, 10}},
        // The picture enlarged to a narrow output: the top rows read the last picture row.
        OddCase{"person key tracks view, stale padding, enlarged", VYRPERSONKEY_PATH, host::kOddPadding,
                {{"Model", 3.0f}, {"View", 3.0f}}, 7, 117, 127, 37, {1, 46}},
        // A larger input: the passes minify it, reaching the stale mipmap levels.
        OddCase{"light body, stale filtering", VYRLUMIVEIL_PATH, host::kOddFilters, {}, 96, 54, 640, 360, {}},
        OddCase{"person key, stale filtering", VYRPERSONKEY_PATH, host::kOddFilters, {}, 96, 54, 640, 360, {}},
        OddCase{"person key, stale filtering, smaller input", VYRPERSONKEY_PATH, host::kOddFilters, {}, 160, 90, 48,
                27, {}},
        OddCase{"light body with debris, over-bright input", VYRLUMIVEIL_PATH, host::kOddOverBright, kDebris, 96, 54,
                0, 0, {}, 1.0f / 255.0f},
        OddCase{"person key, over-bright input", VYRPERSONKEY_PATH, host::kOddOverBright, {}, 96, 54, 0, 0, {}}),
    [](const ::testing::TestParamInfo<OddCase>& info) {
      std::string name = info.param.name;
      for (char& ch : name) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
      return name;
    });

}  // namespace
}  // namespace vyr::test
