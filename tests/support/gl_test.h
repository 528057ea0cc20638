#pragma once
// Base fixture of every ...GLTest: one OpenGL 4.1 core context per test binary, made
// current before each test. It fails, never skips, when no context can be made: a
// silently skipped GPU suite would look green.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vyr::test {

class GLTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Drains glGetError; returns the errors as text ("GL_INVALID_ENUM ..."), empty when none.
  static std::string DrainGLErrors();

 public:
  static std::string DrainGLErrorsPublic() { return DrainGLErrors(); }
};

// Asserts that no GL error is pending, naming the step that left one.
#define EXPECT_NO_GL_ERROR(step) EXPECT_EQ(::vyr::test::GLTest::DrainGLErrorsPublic(), "") << "after " << (step)

}  // namespace vyr::test
