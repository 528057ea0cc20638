/*
 * Checks that the test context is exactly OpenGL 4.1 core with GLSL 4.10.
 */
#include <GL/glew.h>

#include <string>

#include "tests/support/gl_test.h"

namespace vyr::test {
namespace {

class HeadlessContextGLTest : public GLTest {};

TEST_F(HeadlessContextGLTest, IsExactlyOpenGL41Core) {
  GLint major = 0, minor = 0, profile = 0;
  glGetIntegerv(GL_MAJOR_VERSION, &major);
  glGetIntegerv(GL_MINOR_VERSION, &minor);
  glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
  EXPECT_EQ(major, 4);
  EXPECT_EQ(minor, 1);
  EXPECT_TRUE(profile & GL_CONTEXT_CORE_PROFILE_BIT);
  std::string glsl = reinterpret_cast<const char*>(glGetString(GL_SHADING_LANGUAGE_VERSION));
  // rfind from position 0 is a prefix test: the version string must start with 4.10.
  EXPECT_EQ(glsl.rfind("4.10", 0), 0u) << glsl;
}

}  // namespace
}  // namespace vyr::test
