// GL entry points are loaded once per process on the first GL instantiation; when that
// load fails, that instantiation and every later one fail. Run in a fresh process, where
// the host has not loaded GL either.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "host/core/headless_gl_context.h"
#include "host/core/plugin_driver.h"

namespace {

// Exits with 0 when both instantiations fail as they must, else with the failed step.
[[noreturn]] void InstantiateWithoutThenWithAContext() {
  vyr::host::PluginDriver driver;
  std::string error;
  if (!driver.Load(VYRTESTEFFECT_PATH, &error) || !driver.Initialise()) std::exit(2);
  const FFGLViewportStruct viewport{0, 0, 8, 8};
  // No context current: the load cannot work.
  if (driver.Instantiate(viewport) != nullptr) std::exit(3);
  vyr::host::HeadlessGLContext context;
  if (!context.Create(&error)) std::exit(4);
  // A working context now, but the process's one load has failed.
  if (driver.Instantiate(viewport) != nullptr) std::exit(5);
  if (!driver.Deinitialise()) std::exit(6);
  context.Destroy();
  std::exit(0);
}

TEST(PluginGLLoading, FailedFirstLoadFailsEveryLaterInstantiation) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(InstantiateWithoutThenWithAContext(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
