// The built VyrLumiveil binary instantiated on the headless context: its parameter values
// as a host sets and reads them.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/core/contract_checker.h"
#include "host/core/frame_host.h"
#include "host/core/gl_state_contract.h"
#include "host/core/plugin_driver.h"
#include "tests/support/gl_test.h"

namespace vyr::test {
namespace {

constexpr uint32_t kParamCount = 25;
constexpr uint32_t kPalette = 0, kGlow = 1, kMaterial = 18, kRenderScale = 24;

class PluginLumiveilGLTest : public GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    std::string error;
    ASSERT_TRUE(driver.Load(VYRLUMIVEIL_PATH, &error)) << error;
    ASSERT_TRUE(frame.Create({64, 36, 0, 0, 64, 36}, &error)) << error;
    host::ResetGLStateToContract();
    checker.Attach();
    frame.BindOutput();
    ASSERT_TRUE(driver.Initialise());
    for (const std::string& violation :
         checker.Run("instantiate", [&] { instance = driver.Instantiate(frame.OutputViewport()); })) {
      ADD_FAILURE() << violation;
    }
    ASSERT_NE(instance, nullptr);
  }
  void TearDown() override {
    if (instance) {
      frame.BindOutput();
      for (const std::string& violation :
           checker.Run("deinstantiate", [&] { EXPECT_TRUE(driver.Deinstantiate(instance)); })) {
        ADD_FAILURE() << violation;
      }
    }
    EXPECT_TRUE(driver.Deinitialise());
    checker.Detach();
    host::ResetGLStateToContract();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    frame.Destroy();
    GLTest::TearDown();
  }
  std::vector<float> Values() {
    std::vector<float> values(kParamCount);
    for (uint32_t i = 0; i < kParamCount; ++i) EXPECT_TRUE(driver.GetParameter(instance, i, &values[i]));
    return values;
  }

  host::PluginDriver driver;
  host::FrameHost frame;
  host::ContractChecker checker;
  FFInstanceID instance = nullptr;
};

TEST_F(PluginLumiveilGLTest, InstanceStartsAtTheDefaults) {
  std::vector<host::ParameterInfo> table;
  std::string error;
  ASSERT_TRUE(driver.GetParameterTable(&table, &error, instance)) << error;
  ASSERT_EQ(table.size(), kParamCount);
  const std::vector<float> values = Values();
  for (uint32_t i = 0; i < kParamCount; ++i) EXPECT_EQ(values[i], table[i].defaultValue) << table[i].name;
  EXPECT_EQ(driver.ParameterDisplayName(24, instance), "Render Scale");
}

TEST_F(PluginLumiveilGLTest, SetParameterAtTheCountFailsAndChangesNothing) {
  ASSERT_TRUE(driver.SetParameter(instance, kGlow, 1.2f));
  const std::vector<float> before = Values();
  EXPECT_FALSE(driver.SetParameter(instance, kParamCount, 0.3f));
  EXPECT_FALSE(driver.SetParameter(instance, 0xFFFFFFFFu, 0.3f));
  EXPECT_EQ(Values(), before);
  float value = 0;
  EXPECT_FALSE(driver.GetParameter(instance, kParamCount, &value));
}

TEST_F(PluginLumiveilGLTest, OptionIndexAtOrAboveItsCountStoresZero) {
  struct Case {
    uint32_t param;
    float sent;
    float stored;
  };
  for (Case c : {Case{kPalette, 4, 4}, Case{kPalette, 5, 0}, Case{kMaterial, 11, 11}, Case{kMaterial, 12, 0},
                 Case{kRenderScale, 3, 3}, Case{kRenderScale, 40, 0}}) {
    ASSERT_TRUE(driver.SetParameter(instance, c.param, 1.0f));
    ASSERT_TRUE(driver.SetParameter(instance, c.param, c.sent)) << "the set itself succeeds";
    float value = -1;
    ASSERT_TRUE(driver.GetParameter(instance, c.param, &value));
    EXPECT_EQ(value, c.stored) << "parameter " << c.param << " sent " << c.sent;
  }
  EXPECT_EQ(driver.ParameterDisplayText(kMaterial, instance), "None");
  ASSERT_TRUE(driver.SetParameter(instance, kMaterial, 11));
  EXPECT_EQ(driver.ParameterDisplayText(kMaterial, instance), "Digital");
}

TEST_F(PluginLumiveilGLTest, RangedValuesTravelInTheirOwnUnits) {
  ASSERT_TRUE(driver.SetParameter(instance, kGlow, 1.5f));
  float glow = 0;
  ASSERT_TRUE(driver.GetParameter(instance, kGlow, &glow));
  EXPECT_EQ(glow, 1.5f);
}

}  // namespace
}  // namespace vyr::test
