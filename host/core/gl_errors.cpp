/*
 * Turns GL errors into readable text from two sources. DrainGLErrors pulls pending codes from
 * glGetError. GLDebugMessages registers OnDebugMessage as the context's debug callback and passes
 * itself as the user pointer, so error messages collect in its list until Take hands them over.
 * Install needs the context current and succeeds only when KHR_debug is listed.
 */
#include "host/core/gl_errors.h"

#include <GL/glew.h>

#include <cstring>
#include <sstream>

namespace vyr::host {

namespace {

// A core context has no single extension string, so the names are read one index at a time and
// compared exactly.
bool HasExtension(const char* name) {
  GLint count = 0;
  glGetIntegerv(GL_NUM_EXTENSIONS, &count);
  for (GLint i = 0; i < count; ++i) {
    const auto* extension = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
    if (extension && std::strcmp(extension, name) == 0) return true;
  }
  return false;
}

void GLAPIENTRY OnDebugMessage(GLenum, GLenum type, GLuint, GLenum, GLsizei length, const GLchar* message,
                               const void* receiver) {
  // Only messages of the error type are kept; a negative length is read as a null-terminated
  // message.
  if (type != GL_DEBUG_TYPE_ERROR) return;
  std::string text = length < 0 ? std::string(message) : std::string(message, static_cast<size_t>(length));
  static_cast<GLDebugMessages*>(const_cast<void*>(receiver))->Receive(text);
}

}  // namespace

std::string GLErrorName(unsigned error) {
  switch (error) {
    case GL_INVALID_ENUM: return "GL_INVALID_ENUM";
    case GL_INVALID_VALUE: return "GL_INVALID_VALUE";
    case GL_INVALID_OPERATION: return "GL_INVALID_OPERATION";
    case GL_INVALID_FRAMEBUFFER_OPERATION: return "GL_INVALID_FRAMEBUFFER_OPERATION";
    case GL_OUT_OF_MEMORY: return "GL_OUT_OF_MEMORY";
    case GL_STACK_OVERFLOW: return "GL_STACK_OVERFLOW";
    case GL_STACK_UNDERFLOW: return "GL_STACK_UNDERFLOW";
    default: {
      std::ostringstream text;
      // Codes without a case print in hex, e.g. 0x1234 gives "GL error 0x1234".
      text << "GL error 0x" << std::hex << error;
      return text.str();
    }
  }
}

std::vector<std::string> DrainGLErrors() {
  std::vector<std::string> errors;
  // A lost context can report errors forever; a bounded loop keeps the host responsive.
  for (int i = 0; i < 64; ++i) {
    const GLenum error = glGetError();
    if (error == GL_NO_ERROR) break;
    errors.push_back(GLErrorName(error));
  }
  return errors;
}

bool GLDebugMessages::Install() {
  if (installed_) return true;
  // GLEW leaves an entry point null when the driver lacks it, so the pointer and the extension are
  // both checked before the call.
  if (!glDebugMessageCallback || !HasExtension("GL_KHR_debug")) return false;
  glDebugMessageCallback(&OnDebugMessage, this);
  glEnable(GL_DEBUG_OUTPUT);
  // Synchronous, so a message arrives inside the plugin call that caused it.
  glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
  installed_ = true;
  return true;
}

void GLDebugMessages::Uninstall() {
  if (!installed_) return;
  // The callback is cleared before output is disabled, so the driver no longer holds a pointer to
  // this object.
  glDebugMessageCallback(nullptr, nullptr);
  glDisable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
  glDisable(GL_DEBUG_OUTPUT);
  installed_ = false;
}

std::vector<std::string> GLDebugMessages::Take() {
  std::vector<std::string> taken;
  // Swapping leaves messages_ empty, so each message is handed out once.
  taken.swap(messages_);
  return taken;
}

}  // namespace vyr::host
