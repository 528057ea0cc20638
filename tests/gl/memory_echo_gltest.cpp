#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "framework/gpu/render_target.h"
#include "framework/passes/blit_pass.h"
#include "framework/passes/echo_history.h"
#include "kit/ffglex/FFGLScreenQuad.h"
#include "kit/ffglex/FFGLShader.h"
#include "tests/gl/gpu_test_support.h"
#include "tests/gl/memory_test_support.h"
#include "tests/support/gl_test.h"

namespace vyr::test {
namespace {

using gpu::RenderTarget;
using passes::BlitPass;
using passes::EchoHistory;

// A main program that reads every echo texture, their ages and their count, so that none
// of them is optimised away and the binding can be read back from the program.
constexpr char kEchoLook[] = R"glsl(
void main() {
  fragColor = (echoAt(0, i_uv) + echoAt(1, i_uv) + echoAt(2, i_uv) + echoAt(3, i_uv)) * echoAge * float(echoCount);
}
)glsl";

// Ages are differences of doubles handed over as floats.
constexpr float kAgeTolerance = 1e-6f;

// Remembers what the history binds for the main program.
struct RecordingBinder {
  GLuint textureOnUnit[16] = {};
  void BindInput(unsigned unit, const char* /*sampler*/, GLuint texture) { textureOnUnit[unit] = texture; }
};

class MemoryEchoGLTest : public GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    ASSERT_TRUE(quad_.Initialise());
    // The host's texture: 8 x 4 allocated, of which the left 4 columns are the picture.
    ASSERT_TRUE(input_.Create(8, 4, GL_RGBA8));
    glBindTexture(GL_TEXTURE_2D, input_.Texture());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    ASSERT_TRUE(probe_.Compile(MemoryFixtureEffect().Vertex(),
                               MainProgramSource(kEchoLook, {}, LumiveilParameterNames())));
  }
  void TearDown() override {
    probe_.FreeGLResources();
    input_.Destroy();
    quad_.Release();
    GLTest::TearDown();
  }

  // Frame `id` shows red = id / 16 in the picture and blue in the padding.
  void ShowFrame(int id) {
    std::vector<float> texels(8 * 4 * 4);
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 8; ++x) {
        float* t = &texels[size_t(y * 8 + x) * 4];
        t[0] = x < 4 ? float(id) / 16.0f : 0.0f;
        t[2] = x < 4 ? 0.0f : 1.0f;
        t[3] = 1.0f;
      }
    }
    UploadTarget(input_, texels);
  }

  // The frame id a texture holds; every texel must agree and no padding may show.
  static int FrameIn(GLuint texture, sizes::Size2 size) {
    const std::vector<float> texels = ReadTexture(texture, size.width, size.height);
    for (size_t i = 0; i < texels.size(); i += 4) {
      EXPECT_EQ(texels[i], texels[0]) << "texel " << i / 4;
      EXPECT_EQ(texels[i + 2], 0.0f) << "padding captured at texel " << i / 4;
    }
    return int(std::lround(texels[0] * 16.0f));
  }

  void Frame(EchoHistory& echo, const ffgl::HostTime& now, int id, std::optional<float> delay = std::nullopt) {
    ShowFrame(id);
    echo.Run(quad_, {32, 16}, now, delay, input_.Texture(), kMaxUV);
    EXPECT_NO_GL_ERROR("echo capture");
  }

  static constexpr float kMaxUV[2] = {0.5f, 1.0f};
  ffglex::FFGLScreenQuad quad_;
  RenderTarget input_;
  ffglex::FFGLShader probe_;
};

struct EchoCase {
  const char* what;
  int frames;
  std::vector<double> times;  // frame i shows id i + 1
  std::array<int, 4> shown;   // frame ids of echoTex0..3 after the last frame
  std::array<float, 4> ages;
};

TEST_F(MemoryEchoGLTest, RingHandsTheMainProgramNewestFirstWithAges) {
  const EchoCase cases[] = {
      {"ring of 2, interval 0.1: the oldest repeats", 2, {0.0, 0.1, 0.2}, {3, 2, 2, 2}, {0.0f, 0.1f, 0.1f, 0.1f}},
      {"ring of 4 filled in order", 4, {0.0, 0.1, 0.2, 0.31}, {4, 3, 2, 1}, {0.0f, 0.11f, 0.21f, 0.31f}},
      {"no capture before the interval", 2, {0.0, 0.05}, {1, 1, 1, 1}, {0.05f, 0.05f, 0.05f, 0.05f}},
      {"a 1.2 s gap captures once", 3, {0.0, 0.1, 1.3}, {3, 2, 1, 1}, {0.0f, 1.2f, 1.3f, 1.3f}},
      {"a 1.6 s gap refills every slot", 3, {0.0, 0.1, 1.7}, {3, 3, 3, 3}, {0.0f, 0.0f, 0.0f, 0.0f}},
      {"a step back refills every slot", 2, {0.0, 0.1, 0.05}, {3, 3, 3, 3}, {0.0f, 0.0f, 0.0f, 0.0f}},
  };
  // Also from a host sending milliseconds an hour into the show, whose first time is stored
  // before its unit is known. (Seconds start at 0 so that their steps stay exact.)
  struct Host {
    double unitsPerSecond;
    double start;  // seconds
  };
  for (const Host host : {Host{1.0, 0.0}, Host{1000.0, 3600.0}}) {
    for (const EchoCase& c : cases) {
      SCOPED_TRACE(c.what);
      SCOPED_TRACE(host.unitsPerSecond);
      EchoHistory echo({c.frames, 0.5, 0.1});
      ASSERT_TRUE(echo.Init());
      ffgl::HostTime now;
      for (size_t i = 0; i < c.times.size(); ++i) {
        now = ffgl::HostTime((host.start + c.times[i]) * host.unitsPerSecond, i == 0 ? 1.0 : host.unitsPerSecond);
        Frame(echo, now, int(i) + 1);
      }
      ASSERT_EQ(echo.Size(), (sizes::Size2{16, 8}));  // half the viewport

      RecordingBinder binder;
      echo.BindForMain(binder, probe_, now);
      for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(FrameIn(binder.textureOnUnit[9 + i], echo.Size()), c.shown[i]) << "echoTex" << i;
      }
      float ages[4] = {};
      GLint count = 0;
      glGetUniformfv(probe_.GetGLID(), probe_.FindUniform("echoAge"), ages);
      glGetUniformiv(probe_.GetGLID(), probe_.FindUniform("echoCount"), &count);
      for (int i = 0; i < 4; ++i) EXPECT_NEAR(ages[i], c.ages[i], kAgeTolerance) << "echoAge[" << i << "]";
      EXPECT_EQ(count, c.frames);
      echo.Clean();
    }
  }
}

TEST_F(MemoryEchoGLTest, ADelayOfZeroCapturesEverySecondFrameAt60Fps) {
  EchoHistory echo({3, 0.5, 0.1});
  ASSERT_TRUE(echo.Init());
  const int expectedWriteIndex[] = {0, 0, 1, 1, 2, 2};  // the reset fills all, then every 1/30 s
  for (int frame = 0; frame < 6; ++frame) {
    Frame(echo, frame / 60.0, frame + 1, 0.0f);
    EXPECT_EQ(echo.WriteIndex(), expectedWriteIndex[frame]) << "frame " << frame;
  }
  echo.Clean();
}

TEST_F(MemoryEchoGLTest, CleanForgetsTheRingSoTheNextFrameRefills) {
  EchoHistory echo({2, 0.5, 0.1});
  ASSERT_TRUE(echo.Init());
  Frame(echo, 0.0, 1);
  Frame(echo, 0.1, 2);
  echo.Clean();
  EXPECT_FALSE(echo.HasSize());
  EXPECT_FALSE(echo.IsReady());
  ASSERT_TRUE(echo.Init());
  Frame(echo, 0.15, 3);  // would be too early for a capture without the reset
  RecordingBinder binder;
  echo.BindForMain(binder, probe_, 0.15);
  EXPECT_EQ(FrameIn(binder.textureOnUnit[9], echo.Size()), 3);
  EXPECT_EQ(FrameIn(binder.textureOnUnit[10], echo.Size()), 3);
  echo.Clean();
}

TEST_F(MemoryEchoGLTest, BlitUpscalesIntoTheBoundFramebufferAndLeavesStateAsFound) {
  RenderTarget source, host;
  ASSERT_TRUE(source.Create(4, 4, GL_RGBA8));
  ASSERT_TRUE(host.Create(8, 8, GL_RGBA8));
  std::vector<float> texels(4 * 4 * 4);
  for (size_t i = 0; i < texels.size(); i += 4) {
    texels[i] = 0.5f;
    texels[i + 3] = 1.0f;
  }
  UploadTarget(source, texels);

  BlitPass blit;
  ASSERT_TRUE(blit.EnsureReady());
  glBindFramebuffer(GL_FRAMEBUFFER, host.Framebuffer());
  glViewport(0, 0, 8, 8);
  blit.Run(quad_, source.Texture());
  GLint program = -1, texture = -1;
  glGetIntegerv(GL_CURRENT_PROGRAM, &program);
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
  EXPECT_EQ(program, 0);
  EXPECT_EQ(texture, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  std::vector<float> out = ReadTarget(host);
  for (size_t i = 0; i < out.size(); i += 4) {
    EXPECT_NEAR(out[i], 0.5f, 1.0f / 255.0f) << "texel " << i / 4;  // one 8-bit step
    EXPECT_EQ(out[i + 3], 1.0f) << "texel " << i / 4;
  }
  blit.Clean();
  EXPECT_FALSE(blit.IsReady());
  source.Destroy();
  host.Destroy();
}

}  // namespace
}  // namespace vyr::test
