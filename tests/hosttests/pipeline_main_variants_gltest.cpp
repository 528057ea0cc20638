// Frames with the relief, the reveal and vol3D off are drawn by a main program compiled without
// them. In every combination of the feature switches the plugin's frames must equal those
// of the full main program, which the reference plugin draws every main pass with.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "tests/hosttests/pipeline_host_fixture.h"

namespace vyr::test {
namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 90;
constexpr int kFrames = 6;
// The output is half float: one 8-bit step plus the half-float spacing near 1.
constexpr float kOneByteStep = 1.0f / 255.0f + 1.0f / 1024.0f;

struct Switches {
  float studio3D;
  float motionMode;
  float volume3D;
};

std::string Describe(const Switches& s) {
  return "Studio_3D " + std::to_string(int(s.studio3D)) + ", Motion_Mode " + std::to_string(int(s.motionMode)) +
         ", Volume_3D " + std::to_string(int(s.volume3D));
}

std::vector<Switches> EveryCombination() {
  std::vector<Switches> all;
  for (float studio3D : {0.0f, 1.0f})
    for (float motionMode : {0.0f, 1.0f})
      for (float volume3D : {0.0f, 1.0f}) all.push_back({studio3D, motionMode, volume3D});
  return all;
}

class PipelineMainVariantsGLTest : public PipelineHostGLTest {
 protected:
  void SetUp() override {
    PipelineHostGLTest::SetUp();
    MakeFrame(kWidth, kHeight);
  }

  // The walking performer through `driver`, frame by frame, with the switches set.
  std::vector<Picture> Sequence(const host::PluginDriver& driver, const Switches& s) {
    BindHostOutput();
    FFInstanceID instance = nullptr;
    Checked("instantiate", [&] { instance = driver.Instantiate(HostViewport()); });
    EXPECT_NE(instance, nullptr);
    std::vector<Picture> frames;
    if (!instance) return frames;
    const std::pair<const char*, float> values[] = {
        {"Studio_3D", s.studio3D}, {"Motion_Mode", s.motionMode}, {"Volume_3D", s.volume3D}};
    for (const auto& [name, value] : values) EXPECT_TRUE(driver.SetParameter(instance, parameterIndex_[name], value));
    for (int f = 0; f < kFrames; ++f) {
      ShowPerformer(FrameTime(f));
      FFGLTextureStruct input = frame_.InputTexture();
      frame_.ClearOutput();
      EXPECT_TRUE(driver.SetTime(instance, FrameTime(f)));
      BindHostOutput();
      bool succeeded = false;
      Checked("process", [&] { succeeded = driver.ProcessFrame(instance, {&input}, frame_.OutputFramebuffer()); });
      EXPECT_TRUE(succeeded);
      // Read as it is: the relief lets colour rise a little above alpha, in both programs.
      Picture picture{kWidth, kHeight, {}};
      frame_.ReadOutput(&picture.rgba);
      frames.push_back(std::move(picture));
    }
    BindHostOutput();
    Checked("deinstantiate", [&] { EXPECT_TRUE(driver.Deinstantiate(instance)); });
    return frames;
  }
};

TEST_F(PipelineMainVariantsGLTest, EveryFeatureCombinationGivesTheFramesOfTheFullMainProgram) {
  host::PluginDriver reference;
  std::string error;
  ASSERT_TRUE(reference.Load(VYRLUMIVEILREFERENCE_PATH, &error)) << error;
  ASSERT_TRUE(reference.Initialise());
  for (const Switches& s : EveryCombination()) {
    SCOPED_TRACE(Describe(s));
    const std::vector<Picture> got = Sequence(driver_, s);
    const std::vector<Picture> expected = Sequence(reference, s);
    ASSERT_EQ(got.size(), expected.size());
    for (size_t f = 0; f < got.size(); ++f) {
      float worst = 0.0f;
      for (size_t i = 0; i < got[f].rgba.size(); ++i)
        worst = std::max(worst, std::fabs(got[f].rgba[i] - expected[f].rgba[i]));
      EXPECT_LE(worst, kOneByteStep) << "frame " << f;
    }
  }
  EXPECT_TRUE(reference.Deinitialise());
}

TEST_F(PipelineMainVariantsGLTest, GLInstantiationMakesBothMainProgramsAndASecondInstanceNone) {
  FFInstanceID first = Instantiate();
  ASSERT_NE(MainProgram(true), 0u) << "full main program";
  ASSERT_NE(MainProgram(false), 0u) << "lean main program";
  const int programsOfOne = LivePrograms();
  FFInstanceID second = Instantiate();
  // Switching the relief on in the second instance finds its program made.
  Set(second, "Studio_3D", 1.0f);
  ShowPerformer(FrameTime(0));
  EXPECT_TRUE(Process(second, FrameTime(0)));
  EXPECT_TRUE(Process(first, FrameTime(0)));
  EXPECT_EQ(LivePrograms(), programsOfOne);
}

}  // namespace
}  // namespace vyr::test
