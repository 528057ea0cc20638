/*
 * Runs each of the five motion and physics fragment shaders through the glslang reference front
 * end and expects every one of them to validate.
 */
#include <gtest/gtest.h>

#include <string>

#include "glsl/kFlowTermsFS.h"
#include "glsl/kInertiaFS.h"
#include "glsl/kMotionFS.h"
#include "glsl/kPhysicsFS.h"
#include "glsl/kRevealFS.h"
#include "tests/support/gl_test.h"
#include "tests/support/glsl_runner.h"

namespace vyr::test {
namespace {

class MotionPhysicsShadersGLTest : public GLTest {};

TEST_F(MotionPhysicsShadersGLTest, PassTheReferenceFrontEnd) {
  const char* const shaders[] = {glsl::kMotionFS, glsl::kRevealFS, glsl::kFlowTermsFS, glsl::kPhysicsFS,
                                 glsl::kInertiaFS};
  for (const char* source : shaders) {
    std::string log;
    // EXPECT rather than ASSERT, so every shader is checked and each failure prints its own log.
    EXPECT_TRUE(ValidateFragmentWithGlslang(source, &log)) << log;
  }
}

}  // namespace
}  // namespace vyr::test
