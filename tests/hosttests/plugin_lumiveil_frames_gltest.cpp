// The built VyrLumiveil binary driven as a host drives it through a short performance: the
// built-in performer walks through the input, with host time and beat advancing, at two
// output sizes. The GL state contract is checked around every GL call, every frame's
// output is checked (finite, premultiplied), and the instance is torn down cleanly.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "host/core/contract_checker.h"
#include "host/core/frame_host.h"
#include "host/core/gl_state_contract.h"
#include "host/core/output_check.h"
#include "host/core/performer.h"
#include "host/core/plugin_driver.h"
#include "tests/support/gl_test.h"

namespace vyr::test {
namespace {

constexpr int kFrames = 12;
constexpr double kFrameSeconds = 1.0 / 30.0;
constexpr float kBpm = 120.0f;

struct FramesCase {
  const char* name;
  host::FrameHostSize size;
};

class PluginLumiveilFramesGLTest : public GLTest, public ::testing::WithParamInterface<FramesCase> {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    setenv("FX_DEMO_CLOCK", "1", 0);  // frames follow the host time, so runs repeat exactly
    std::string error;
    ASSERT_TRUE(driver.Load(VYRLUMIVEIL_PATH, &error)) << error;
    ASSERT_TRUE(frame.Create(GetParam().size, &error)) << error;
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

  host::PluginDriver driver;
  host::FrameHost frame;
  host::ContractChecker checker;
  FFGLTextureStruct input{};
};

TEST_P(PluginLumiveilFramesGLTest, PerformerFramesKeepTheContractAndGiveCleanOutput) {
  const host::FrameHostSize& size = GetParam().size;
  FFInstanceID instance = nullptr;
  Checked("instantiate", [&] { instance = driver.Instantiate(frame.OutputViewport()); });
  ASSERT_NE(instance, nullptr);

  std::vector<uint8_t> performer;
  std::vector<float> output, first;
  for (int i = 0; i < kFrames; ++i) {
    const double seconds = 2.0 + i * kFrameSeconds;
    host::RenderPerformer(seconds, size.inputWidth, size.inputHeight, &performer);
    frame.UploadInput(performer);
    Checked("set time", [&] { EXPECT_TRUE(driver.SetTime(instance, seconds)); });
    const float barPhase = float(std::fmod(seconds * kBpm / 60.0 / 4.0, 1.0));
    Checked("set beat", [&] { EXPECT_TRUE(driver.SetBeatInfo(instance, kBpm, barPhase)); });
    frame.ClearOutput();
    bool ok = false;
    Checked("frame " + std::to_string(i),
            [&] { ok = driver.ProcessFrame(instance, {&input}, frame.OutputFramebuffer()); });
    ASSERT_TRUE(ok) << "frame " << i;
    frame.ReadOutput(&output);
    host::ResetGLStateToContract();
    for (const std::string& fault : host::CheckPluginOutput(output, size.outputWidth, size.outputHeight)) {
      ADD_FAILURE() << "frame " << i << ": " << fault;
    }
    if (i == 0) first = output;
  }
  // The look draws something, and the walking figure and the clocks change it over time.
  float maxAlpha = 0.0f;
  for (size_t p = 3; p < output.size(); p += 4) maxAlpha = std::max(maxAlpha, output[p]);
  EXPECT_GT(maxAlpha, 0.1f);
  EXPECT_NE(output, first);

  bool ok = false;
  Checked("deinstantiate", [&] { ok = driver.Deinstantiate(instance); });
  EXPECT_TRUE(ok);
}

INSTANTIATE_TEST_SUITE_P(Sizes, PluginLumiveilFramesGLTest,
                         ::testing::Values(FramesCase{"Landscape", {160, 90, 0, 0, 160, 90}},
                                           // Input in a larger allocation, output of another size.
                                           FramesCase{"PaddedInput", {96, 128, 128, 128, 120, 160}}),
                         [](const ::testing::TestParamInfo<FramesCase>& info) { return info.param.name; });

}  // namespace
}  // namespace vyr::test
