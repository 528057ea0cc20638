/*
 * Gives GL tests a shared headless GL 4.1 core context and checks that no GL errors remain. A
 * context is made on first use and reused by later tests; if creation fails, the stored error is
 * reported and the next test tries again.
 */
#include "tests/support/gl_test.h"

#include <cstdlib>
#include <memory>

#include "host/core/headless_gl_context.h"

namespace vyr::test {

namespace {

// Tests see exactly what a GL 4.1 core host offers, not Mesa's newer version.
void PinGLVersion() {
  // The final 0 means a value already in the environment wins. These must be set before the
  // context is created.
  setenv("MESA_GL_VERSION_OVERRIDE", "4.1", 0);
  setenv("MESA_GLSL_VERSION_OVERRIDE", "410", 0);
}

host::HeadlessGLContext* SharedContext(std::string* error) {
  static std::unique_ptr<host::HeadlessGLContext> context;
  static std::string creationError;
  if (!context) {
    PinGLVersion();
    auto made = std::make_unique<host::HeadlessGLContext>();
    // The context is kept only if Create succeeds; otherwise it stays null so the next call
    // retries.
    if (made->Create(&creationError)) context = std::move(made);
  }
  *error = creationError;
  return context.get();
}

}  // namespace

void GLTest::SetUp() {
  std::string error;
  host::HeadlessGLContext* context = SharedContext(&error);
  ASSERT_NE(context, nullptr) << "cannot make an OpenGL 4.1 core context: " << error;
  ASSERT_TRUE(context->MakeCurrent());
  // Clears errors left by earlier work, so TearDown reports only errors from this test.
  DrainGLErrors();
}

void GLTest::TearDown() { EXPECT_EQ(DrainGLErrors(), "") << "GL errors left by the test"; }

std::string GLTest::DrainGLErrors() {
  std::string errors;
  for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError()) {
    if (!errors.empty()) errors += ", ";
    switch (e) {
      case GL_INVALID_ENUM: errors += "GL_INVALID_ENUM"; break;
      case GL_INVALID_VALUE: errors += "GL_INVALID_VALUE"; break;
      case GL_INVALID_OPERATION: errors += "GL_INVALID_OPERATION"; break;
      case GL_INVALID_FRAMEBUFFER_OPERATION: errors += "GL_INVALID_FRAMEBUFFER_OPERATION"; break;
      case GL_OUT_OF_MEMORY: errors += "GL_OUT_OF_MEMORY"; break;
      default: errors += "GL error " + std::to_string(e);
    }
    // Stops once the text passes 400 characters, which also ends the loop if glGetError keeps
    // returning errors.
    if (errors.size() > 400) break;
  }
  return errors;
}

}  // namespace vyr::test
