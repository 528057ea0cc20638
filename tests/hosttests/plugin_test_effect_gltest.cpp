// The kit's GL path, end to end through the built VyrTestEffect binary: instantiate on the
// headless context, render into the host's framebuffer, tear down; the GL state contract is
// checked around every call.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "host/core/contract_checker.h"
#include "host/core/frame_host.h"
#include "host/core/gl_state_contract.h"
#include "host/core/plugin_driver.h"
#include "tests/support/gl_test.h"

namespace vyr::test {
namespace {

// Input 8 x 8 inside a 16 x 8 allocation, output 8 x 8: every output pixel centre samples
// exactly one input texel centre, and only through the right maxUV.
constexpr int kSide = 8;
constexpr uint32_t kGain = 0, kShow = 1;
// The input is 8-bit and the host's output half float: 1e-3 covers the half-float rounding.
constexpr float kTolerance = 1e-3f;

std::vector<uint8_t> PatternInput() {
  std::vector<uint8_t> rgba(kSide * kSide * 4);
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      uint8_t* p = &rgba[(y * kSide + x) * 4];
      p[0] = uint8_t(x * 30);
      p[1] = uint8_t(y * 30);
      p[2] = uint8_t((x + y) * 10);
      p[3] = 255;
    }
  }
  return rgba;
}

// Every live program name (Mesa hands out small consecutive names).
// Programs and shaders share names, and earlier tests in this context have used thousands.
std::vector<GLuint> LivePrograms() {
  std::vector<GLuint> programs;
  for (GLuint name = 1; name < 65536; ++name) {
    if (glIsProgram(name)) programs.push_back(name);
  }
  return programs;
}

class PluginTestEffectGLTest : public GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    setenv("FX_DEMO_CLOCK", "1", 0);  // time from the host time, for exact expectations
    std::string error;
    ASSERT_TRUE(driver.Load(VYRTESTEFFECT_PATH, &error)) << error;
    ASSERT_TRUE(frame.Create({kSide, kSide, 2 * kSide, kSide, kSide, kSide}, &error)) << error;
    frame.UploadInput(PatternInput());
    input = frame.InputTexture();
    host::ResetGLStateToContract();
    checker.Attach();
    frame.ClearOutput();
    ASSERT_TRUE(driver.Initialise());
  }
  void TearDown() override {
    EXPECT_TRUE(driver.Deinitialise());
    checker.Detach();
    host::ResetGLStateToContract();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    frame.Destroy();
    GLTest::TearDown();
  }

  // Runs one plugin call with the host's framebuffer bound; every broken rule fails the test.
  void Checked(const std::string& name, const std::function<void()>& call) {
    frame.BindOutput();
    for (const std::string& violation : checker.Run(name, call)) ADD_FAILURE() << violation;
  }
  FFInstanceID Instantiate() {
    FFInstanceID instance = nullptr;
    Checked("instantiate", [&] { instance = driver.Instantiate(frame.OutputViewport()); });
    return instance;
  }
  bool Process(FFInstanceID instance, std::vector<FFGLTextureStruct*> inputs) {
    bool ok = false;
    Checked("process", [&] { ok = driver.ProcessFrame(instance, inputs, frame.OutputFramebuffer()); });
    return ok;
  }
  bool Process(FFInstanceID instance) { return Process(instance, {&input}); }
  void Deinstantiate(FFInstanceID instance) {
    bool ok = false;
    Checked("deinstantiate", [&] { ok = driver.Deinstantiate(instance); });
    EXPECT_TRUE(ok);
  }
  // Output pixel (x, y), top row first, against input * gain.
  void ExpectInputTimes(float gain) {
    std::vector<float> out;
    frame.ReadOutput(&out);
    host::ResetGLStateToContract();
    const std::vector<uint8_t> in = PatternInput();
    for (int i = 0; i < kSide * kSide * 4; ++i) {
      ASSERT_NEAR(out[i], in[i] / 255.0f * gain, kTolerance) << "pixel " << i / 4 << " channel " << i % 4;
    }
  }
  std::vector<float> FirstPixel() {
    std::vector<float> out;
    frame.ReadOutput(&out);
    host::ResetGLStateToContract();
    return {out[0], out[1], out[2], out[3]};
  }

  host::PluginDriver driver;
  host::FrameHost frame;
  host::ContractChecker checker;
  FFGLTextureStruct input{};
};

TEST_F(PluginTestEffectGLTest, RendersIntoTheHostFramebufferAndIsTornDown) {
  FFInstanceID instance = Instantiate();
  ASSERT_NE(instance, nullptr);
  Checked("set parameter", [&] { EXPECT_TRUE(driver.SetParameter(instance, kGain, 0.5f)); });
  ASSERT_TRUE(Process(instance));
  ExpectInputTimes(0.5f);
  Deinstantiate(instance);
}

TEST_F(PluginTestEffectGLTest, HostUniformsFollowTheHostTimeTempoAndViewport) {
  FFInstanceID instance = Instantiate();
  ASSERT_NE(instance, nullptr);
  ASSERT_TRUE(driver.SetParameter(instance, kShow, 1.0f));
  struct Frame {
    double hostTime;
    float frame, time, deltaTime;
  };
  // Demo clock: time is the host time; the first step is limited to a quarter second.
  for (Frame f : {Frame{1.5, 1, 1.5f, 0.25f}, Frame{1.6, 2, 1.6f, 0.1f}, Frame{1.6, 3, 1.6f, 0.0f}}) {
    ASSERT_TRUE(driver.SetTime(instance, f.hostTime));
    ASSERT_TRUE(Process(instance));
    const std::vector<float> pixel = FirstPixel();
    EXPECT_NEAR(pixel[0], f.frame / 255.0f, kTolerance) << "frame";
    EXPECT_NEAR(pixel[1], f.time, kTolerance) << "time";
    EXPECT_NEAR(pixel[2], f.deltaTime, kTolerance) << "deltaTime";
    EXPECT_NEAR(pixel[3], kSide / 1024.0f, kTolerance) << "resolution";
  }
  FFGLViewportStruct resized{0, 0, 512, 8};
  ASSERT_TRUE(driver.Resize(instance, resized));
  ASSERT_TRUE(Process(instance));
  EXPECT_NEAR(FirstPixel()[3], 0.5f, kTolerance) << "resolution follows RESIZE";
  Deinstantiate(instance);
}

TEST_F(PluginTestEffectGLTest, TwoInstancesShareOneLinkedProgram) {
  const std::vector<GLuint> before = LivePrograms();
  FFInstanceID first = Instantiate();
  ASSERT_NE(first, nullptr);
  const std::vector<GLuint> withOne = LivePrograms();
  ASSERT_EQ(withOne.size(), before.size() + 1);
  FFInstanceID second = Instantiate();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(LivePrograms(), withOne) << "the second instance compiled its own program";

  // Uniforms belong to the shared program: each instance's frame must still use its own value.
  ASSERT_TRUE(driver.SetParameter(first, kGain, 2.0f));
  ASSERT_TRUE(driver.SetParameter(second, kGain, 0.25f));
  ASSERT_TRUE(Process(first));
  ASSERT_TRUE(Process(second));
  ExpectInputTimes(0.25f);

  Deinstantiate(first);
  EXPECT_EQ(LivePrograms(), withOne) << "deleting the first instance took the second one's program";
  frame.ClearOutput();
  ASSERT_TRUE(Process(second));
  ExpectInputTimes(0.25f);
  Deinstantiate(second);
  EXPECT_EQ(LivePrograms(), before);
}

TEST_F(PluginTestEffectGLTest, FrameWithoutInputFailsAndLeavesTheStateAlone) {
  FFInstanceID instance = Instantiate();
  ASSERT_NE(instance, nullptr);
  EXPECT_FALSE(Process(instance, {}));
  EXPECT_FALSE(Process(instance, {nullptr}));
  FFGLTextureStruct unallocated{8, 8, 0, 0, input.Handle};
  EXPECT_FALSE(Process(instance, {&unallocated}));
  EXPECT_TRUE(Process(instance));
  Deinstantiate(instance);
  EXPECT_EQ(driver.CallNumber(FF_DEINSTANTIATE_GL, 0, instance), FF_FAIL) << "a handle is gone after teardown";
}

TEST_F(PluginTestEffectGLTest, SetParameterAtTheCountFailsAndChangesNothing) {
  FFInstanceID instance = Instantiate();
  ASSERT_NE(instance, nullptr);
  ASSERT_TRUE(driver.SetParameter(instance, kGain, 1.25f));
  EXPECT_FALSE(driver.SetParameter(instance, 2, 0.0f));
  float gain = 0, show = -1;
  ASSERT_TRUE(driver.GetParameter(instance, kGain, &gain));
  ASSERT_TRUE(driver.GetParameter(instance, kShow, &show));
  EXPECT_EQ(gain, 1.25f);
  EXPECT_EQ(show, 0.0f);
  // An option index at or above its count stores 0.
  ASSERT_TRUE(driver.SetParameter(instance, kShow, 1.0f));
  ASSERT_TRUE(driver.SetParameter(instance, kShow, 2.0f));
  ASSERT_TRUE(driver.GetParameter(instance, kShow, &show));
  EXPECT_EQ(show, 0.0f);
  Deinstantiate(instance);
}

}  // namespace
}  // namespace vyr::test
