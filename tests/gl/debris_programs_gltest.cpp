// The debris simulation and atlas programs as built, through the reference GLSL front end
// (the passes' own tests compile them on the headless context).
#include <gtest/gtest.h>

#include <string>

#include "framework/debris/debris_program_text.h"
#include "glsl/kDebrisAtlasFS.h"
#include "glsl/kDebrisPhysicsFS.h"
#include "tests/support/glsl_runner.h"

namespace vyr::test {
namespace {

TEST(DebrisPrograms, PhysicsAndAtlasPassTheReferenceFrontEnd) {
  for (const char* body : {glsl::kDebrisPhysicsFS, glsl::kDebrisAtlasFS}) {
    std::string log;
    EXPECT_TRUE(ValidateFragmentWithGlslang(debris::DebrisProgramText(body), &log)) << log;
  }
}

}  // namespace
}  // namespace vyr::test
