// Instances over their life on one context: failed frames, sharing with a second instance,
// Clean and a new instantiation, viewport changes, and the host's GL state throughout.
#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/hosttests/pipeline_host_fixture.h"

namespace vyr::test {
namespace {

constexpr int kWidth = 96;
constexpr int kHeight = 54;

// The three ways a frame reaches the host framebuffer.
struct FramePath {
  const char* name;
  float renderScale;
  float material;  // 9: "Sparks"
};
constexpr FramePath kFramePaths[] = {{"straight into the host framebuffer", 0.0f, 0.0f},
                                     {"scaled, then blitted", 2.0f, 0.0f},
                                     {"with debris", 0.0f, 9.0f}};

class PipelineLifecycleGLTest : public PipelineHostGLTest {
 protected:
  void SetUp() override {
    PipelineHostGLTest::SetUp();
    MakeFrame(kWidth, kHeight);
  }

  // An instance whose frames take `path`, debris at full amount.
  FFInstanceID InstanceOn(const FramePath& path) {
    FFInstanceID instance = Instantiate();
    Set(instance, "Render_Scale", path.renderScale);
    Set(instance, "Material", path.material);
    Set(instance, "Debris", 1.0f);
    return instance;
  }

  // Frames `first` .. `first + count - 1` of the walking performer.
  std::vector<Picture> Frames(FFInstanceID instance, int first, int count) {
    std::vector<Picture> pictures;
    for (int f = first; f < first + count; ++f) pictures.push_back(RenderPerformerFrame(instance, FrameTime(f)));
    return pictures;
  }
};

void ExpectSameFrames(const std::vector<Picture>& got, const std::vector<Picture>& expected, const char* what) {
  ASSERT_EQ(got.size(), expected.size()) << what;
  for (size_t f = 0; f < got.size(); ++f) EXPECT_TRUE(got[f].rgba == expected[f].rgba) << what << ", frame " << f;
}

TEST_F(PipelineLifecycleGLTest, FrameWithoutInputFailsDrawsNothingAndKeepsEveryHistory) {
  FFInstanceID reference = Instantiate();
  const std::vector<Picture> expected = Frames(reference, 0, 5);
  Deinstantiate(reference);

  struct Case {
    const char* what;
    std::vector<FFGLTextureStruct*> inputs;
  };
  // A texture without an allocated size gives no texture coordinates (maxUV would divide
  // by zero), so it counts as no input.
  FFGLTextureStruct unsized = frame_.InputTexture();
  unsized.HardwareWidth = 0;
  unsized.HardwareHeight = 0;
  for (const Case& c : {Case{"no input texture", {}}, Case{"a null first entry", {nullptr}},
                        Case{"an input without allocated size", {&unsized}}}) {
    FFInstanceID instance = Instantiate();
    std::vector<Picture> got = Frames(instance, 0, 3);
    // A sentinel colour shows whether anything was drawn.
    frame_.BindOutput();
    glClearColor(0.25f, 0.5f, 0.75f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_TRUE(driver_.SetTime(instance, FrameTime(2) + 0.01));
    BindHostOutput();
    bool succeeded = true;
    Checked("process", [&] { succeeded = driver_.ProcessFrame(instance, c.inputs, frame_.OutputFramebuffer()); });
    EXPECT_FALSE(succeeded) << c.what;
    Picture untouched{kWidth, kHeight, {}};
    frame_.ReadOutput(&untouched.rgba);
    for (size_t i = 0; i < untouched.rgba.size(); i += 4) {
      ASSERT_EQ(untouched.rgba[i + 2], 0.75f) << c.what << ": pixel " << i / 4 << " was drawn";
    }
    // Fields, memory and clocks carry on as if the failed frame had not been.
    for (Picture& p : Frames(instance, 3, 2)) got.push_back(std::move(p));
    ExpectSameFrames(got, expected, c.what);
    Deinstantiate(instance);
  }
}

TEST_F(PipelineLifecycleGLTest, InstanceAfterACleanDrawsTheFirstFramesOfANewOne) {
  FFInstanceID first = Instantiate();
  Set(first, "Render_Scale", 2.0f);  // the pooled target goes and comes back too
  const std::vector<Picture> expected = Frames(first, 0, 4);
  Frames(first, 4, 3);
  Deinstantiate(first);  // Clean, then the instance goes

  FFInstanceID second = Instantiate();
  Set(second, "Render_Scale", 2.0f);
  ExpectSameFrames(Frames(second, 0, 4), expected, "after Clean");
}

TEST_F(PipelineLifecycleGLTest, TwoInstancesShareProgramsAndThePooledTarget) {
  // 75% of 96 x 54 is 72 x 41; the input is smaller, so the stabilised input pair has a
  // size of its own and the pooled target is the only texture of that size.
  MakeFrame(kWidth, kHeight, 48, 27);
  const int renderWidth = 72, renderHeight = 41;
  const int programsBefore = LivePrograms();
  FFInstanceID solo = Instantiate();
  Set(solo, "Render_Scale", 2.0f);
  const std::vector<Picture> expected = Frames(solo, 0, 6);
  const int programsOfOne = LivePrograms();  // the lazily compiled blit included
  Deinstantiate(solo);
  EXPECT_GT(programsOfOne, programsBefore);
  EXPECT_EQ(LivePrograms(), programsBefore);

  FFInstanceID a = Instantiate();
  FFInstanceID b = Instantiate();
  Set(a, "Render_Scale", 2.0f);
  Set(b, "Render_Scale", 2.0f);
  std::vector<Picture> got;
  for (int f = 0; f < 3; ++f) {
    RenderPerformerFrame(a, FrameTime(f));
    got.push_back(RenderPerformerFrame(b, FrameTime(f)));
  }
  EXPECT_EQ(LivePrograms(), programsOfOne) << "each program is compiled once for both";
  EXPECT_EQ(TexturesOf(renderWidth, renderHeight, GL_RGBA8).size(), 1u) << "one pool entry held by both";
  Deinstantiate(a);
  EXPECT_EQ(TexturesOf(renderWidth, renderHeight, GL_RGBA8).size(), 1u) << "the other still holds it";
  EXPECT_EQ(LivePrograms(), programsOfOne) << "the other still holds every program";
  for (Picture& p : Frames(b, 3, 3)) got.push_back(std::move(p));
  ExpectSameFrames(got, expected, "second instance");
  Deinstantiate(b);
  EXPECT_TRUE(TexturesOf(renderWidth, renderHeight, GL_RGBA8).empty());
  EXPECT_EQ(LivePrograms(), programsBefore);
}

TEST_F(PipelineLifecycleGLTest, FieldTargetsFollowTheOutputAspectOnly) {
  MakeFrame(192, 120);
  auto resize = [&](FFInstanceID instance, int w, int h) {
    hostViewport_ = std::array<int, 4>{0, 0, w, h};
    EXPECT_TRUE(driver_.Resize(instance, HostViewport()));
  };
  hostViewport_ = std::array<int, 4>{0, 0, 192, 108};  // the aspect of 1920 x 1080: 480 x 270 fields
  FFInstanceID instance = Instantiate();
  RenderPerformerFrame(instance, FrameTime(0));
  const std::vector<GLuint> fields = TexturesOf(480, 270, GL_RGBA16F);
  ASSERT_EQ(fields.size(), 10u) << "mask work A and B, and the mask, motion, physics and spring pairs";

  resize(instance, 128, 72);  // as 1280 x 720: the same grid
  RenderPerformerFrame(instance, FrameTime(1));
  EXPECT_EQ(TexturesOf(480, 270, GL_RGBA16F), fields) << "the fields and their history stay";

  resize(instance, 192, 120);  // as 1920 x 1200: 480 x 300
  RenderPerformerFrame(instance, FrameTime(2));
  EXPECT_TRUE(TexturesOf(480, 270, GL_RGBA16F).empty());
  EXPECT_EQ(TexturesOf(480, 300, GL_RGBA16F).size(), fields.size()) << "the whole set is rebuilt";
}

// The host's own state that the contract leaves open, as it stood before a call.
struct OpenHostState {
  GLboolean scissor = GL_FALSE;
  std::array<GLint, 4> scissorBox{};
  GLboolean stencil = GL_FALSE;
  std::array<GLfloat, 4> clearColour{};

  static OpenHostState Capture() {
    OpenHostState s;
    s.scissor = glIsEnabled(GL_SCISSOR_TEST);
    glGetIntegerv(GL_SCISSOR_BOX, s.scissorBox.data());
    s.stencil = glIsEnabled(GL_STENCIL_TEST);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, s.clearColour.data());
    return s;
  }
  bool operator==(const OpenHostState& o) const {
    return scissor == o.scissor && scissorBox == o.scissorBox && stencil == o.stencil && clearColour == o.clearColour;
  }
};

TEST_F(PipelineLifecycleGLTest, UnusualHostStateIsKeptAndOnlyClipsTheHostFramebuffer) {
  // A viewport off the origin, a scissor box over part of it, the stencil test on and an
  // odd clear colour; the checker watches the contract, the host FBO and the viewport.
  const std::array<int, 4> viewport{7, 5, 80, 45};
  const std::array<int, 4> box{20, 12, 40, 25};
  for (const FramePath& path : kFramePaths) {
    SCOPED_TRACE(path.name);
    hostViewport_ = viewport;
    FFInstanceID plain = InstanceOn(path);
    const std::vector<Picture> expected = Frames(plain, 0, 3);
    Deinstantiate(plain);

    FFInstanceID clipped = InstanceOn(path);
    for (int f = 0; f < 3; ++f) {
      ShowPerformer(FrameTime(f));
      frame_.ClearOutput();
      EXPECT_TRUE(driver_.SetTime(clipped, FrameTime(f)));
      FFGLTextureStruct input = frame_.InputTexture();
      BindHostOutput();
      glEnable(GL_SCISSOR_TEST);
      glScissor(box[0], box[1], box[2], box[3]);
      glEnable(GL_STENCIL_TEST);
      glStencilFunc(GL_ALWAYS, 1, 0xFF);
      glClearColor(0.1f, 0.2f, 0.3f, 0.4f);
      const OpenHostState before = OpenHostState::Capture();
      Checked("process", [&] { EXPECT_TRUE(driver_.ProcessFrame(clipped, {&input}, frame_.OutputFramebuffer())); });
      EXPECT_TRUE(OpenHostState::Capture() == before) << "scissor, stencil or clear colour changed";
      glDisable(GL_SCISSOR_TEST);
      glDisable(GL_STENCIL_TEST);
      glClearColor(0.0f, 0.0f, 0.0f, 0.0f);

      Picture got{kWidth, kHeight, {}};
      frame_.ReadOutput(&got.rgba);
      int inside = 0, differ = 0, leaked = 0;
      for (int y = 0; y < kHeight; ++y) {
        const int glY = kHeight - 1 - y;
        for (int x = 0; x < kWidth; ++x) {
          const bool inBox = x >= box[0] && x < box[0] + box[2] && glY >= box[1] && glY < box[1] + box[3];
          const float* g = got.At(x, y);
          const float* e = expected[size_t(f)].At(x, y);
          if (inBox) {
            ++inside;
            differ += std::equal(g, g + 4, e) ? 0 : 1;
          } else {
            leaked += (g[0] != 0.0f || g[1] != 0.0f || g[2] != 0.0f || g[3] != 0.0f) ? 1 : 0;
          }
        }
      }
      EXPECT_EQ(inside, box[2] * box[3]);
      EXPECT_EQ(differ, 0) << "frame " << f << ": the analysis and memory passes must not be clipped";
      EXPECT_EQ(leaked, 0) << "frame " << f << ": drawing outside the host's scissor box";
    }
    Deinstantiate(clipped);
  }
}


// A frame path with look settings on top: each setting brings in passes of its own.
struct LookCase {
  const char* name;
  FramePath path;
  std::vector<std::pair<const char*, float>> settings;
};
std::vector<LookCase> LookCases() {
  std::vector<LookCase> cases;
  for (const FramePath& path : kFramePaths) cases.push_back({path.name, path, {}});
  cases.push_back({"studio and ground", kFramePaths[0], {{"Studio_3D", 0.4f}, {"Ground", 0.9f}}});
  cases.push_back({"trail, collide and smoothed edges", kFramePaths[1],
                   {{"Trail", 1.0f}, {"Collide", 0.8f}, {"Edge_Smooth", 1.0f}}});
  return cases;
}

class PipelineOddHostStateGLTest : public PipelineLifecycleGLTest {
 protected:
  // For every look case, three frames in which `process` draws frame `f` with some host state
  // of its own around the call must equal the frames of a plain run.
  void ExpectFramesUnchangedBy(const std::function<void(FFInstanceID, FFGLTextureStruct&, int f)>& process) {
    for (const LookCase& look : LookCases()) {
      SCOPED_TRACE(look.name);
      const auto instance = [&] {
        FFInstanceID id = InstanceOn(look.path);
        for (const auto& setting : look.settings) Set(id, setting.first, setting.second);
        return id;
      };
      FFInstanceID plain = instance();
      const std::vector<Picture> expected = Frames(plain, 0, 3);
      Deinstantiate(plain);

      FFInstanceID odd = instance();
      for (int f = 0; f < 3; ++f) {
        ShowPerformer(FrameTime(f));
        frame_.ClearOutput();
        EXPECT_TRUE(driver_.SetTime(odd, FrameTime(f)));
        FFGLTextureStruct input = frame_.InputTexture();
        BindHostOutput();
        process(odd, input, f);
        Picture got{kWidth, kHeight, {}};
        frame_.ReadOutput(&got.rgba);
        EXPECT_TRUE(got.rgba == expected[size_t(f)].rgba) << "frame " << f;
      }
      Deinstantiate(odd);
    }
  }
};

TEST_F(PipelineOddHostStateGLTest, HostSamplerObjectsChangeNoFrameAndStayBound) {
  // Nearest filtering and repeat wrapping on every unit: either would change the passes
  // that read fields at another size or at the edges.
  GLuint sampler = 0;
  glGenSamplers(1, &sampler);
  glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, GL_REPEAT);
  ExpectFramesUnchangedBy([&](FFInstanceID instance, FFGLTextureStruct& input, int) {
    for (GLuint unit = 0; unit < 16; ++unit) glBindSampler(unit, sampler);
    Checked("process", [&] { EXPECT_TRUE(driver_.ProcessFrame(instance, {&input}, frame_.OutputFramebuffer())); });
    for (GLuint unit = 0; unit < 16; ++unit) {
      glActiveTexture(GL_TEXTURE0 + unit);
      GLint bound = 0;
      glGetIntegerv(GL_SAMPLER_BINDING, &bound);
      EXPECT_EQ(GLuint(bound), sampler) << "unit " << unit;
      glBindSampler(unit, 0);
    }
    glActiveTexture(GL_TEXTURE0);
  });
  glDeleteSamplers(1, &sampler);
}

TEST_F(PipelineOddHostStateGLTest, HostPixelBuffersChangeNoFrameAndStayBound) {
  // An unpack buffer far too small for any texture: an allocation that read from it would fail.
  GLuint buffers[2] = {};
  glGenBuffers(2, buffers);
  glBindBuffer(GL_PIXEL_UNPACK_BUFFER, buffers[0]);
  glBufferData(GL_PIXEL_UNPACK_BUFFER, 16, nullptr, GL_STREAM_DRAW);
  glBindBuffer(GL_PIXEL_PACK_BUFFER, buffers[1]);
  glBufferData(GL_PIXEL_PACK_BUFFER, 16, nullptr, GL_STREAM_READ);
  const auto bind = [&](bool on) {
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, on ? buffers[0] : 0);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, on ? buffers[1] : 0);
  };
  bind(false);
  ExpectFramesUnchangedBy([&](FFInstanceID instance, FFGLTextureStruct& input, int f) {
    // Not through the checker: it holds the host to the contract's defaults, buffers unbound.
    bind(true);
    EXPECT_TRUE(driver_.ProcessFrame(instance, {&input}, frame_.OutputFramebuffer()));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "frame " << f;
    GLint unpack = 0, pack = 0;
    glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &unpack);
    glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &pack);
    EXPECT_EQ(GLuint(unpack), buffers[0]);
    EXPECT_EQ(GLuint(pack), buffers[1]);
    bind(false);
  });
  glDeleteBuffers(2, buffers);
}

}  // namespace
}  // namespace vyr::test
