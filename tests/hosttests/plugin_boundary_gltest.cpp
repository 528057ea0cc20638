// plugMain is the boundary to the host's process: whatever a plugin's code throws ends there
// as the failure code, and the instance lives on.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <string>

#include "host/core/frame_host.h"
#include "host/core/gl_state_contract.h"
#include "host/core/plugin_driver.h"
#include "tests/support/gl_test.h"

namespace vyr::test {
namespace {

class PluginBoundaryGLTest : public GLTest {};

TEST_F(PluginBoundaryGLTest, AnExceptionOfAnyTypeIsTheFailureCode) {
  host::PluginDriver driver;
  std::string error;
  ASSERT_TRUE(driver.Load(VYRTHROWINGFIXTURE_PATH, &error)) << error;
  ASSERT_TRUE(driver.Initialise());
  host::ResetGLStateToContract();
  FFInstanceID instance = driver.Instantiate({0, 0, 16, 16});
  ASSERT_NE(instance, nullptr);
  EXPECT_FALSE(driver.SetParameter(instance, 0, 1.7f)) << "std::runtime_error";
  EXPECT_FALSE(driver.SetParameter(instance, 0, 1.2f)) << "a thrown int";
  ASSERT_TRUE(driver.SetParameter(instance, 0, 0.5f));
  float value = 0.0f;
  ASSERT_TRUE(driver.GetParameter(instance, 0, &value));
  EXPECT_EQ(value, 0.5f);
  EXPECT_TRUE(driver.Deinstantiate(instance));
  EXPECT_TRUE(driver.Deinitialise());
  EXPECT_NO_GL_ERROR("the throwing plugin's calls");
}

}  // namespace
}  // namespace vyr::test
