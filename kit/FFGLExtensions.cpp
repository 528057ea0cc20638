#include "kit/FFGLExtensions.h"

#include <GL/glew.h>

#include <mutex>

#include "platform/platform.h"

namespace ffgl {

namespace {

bool CoreEntryPointsPresent() {
  return glCreateShader && glCreateProgram && glLinkProgram && glUseProgram && glGetUniformLocation &&
         glGenVertexArrays && glGenBuffers && glGenFramebuffers && glActiveTexture;
}

bool LoadOnce() {
  glewExperimental = GL_TRUE;  // core profiles need it for the entry points GLEW would skip
  const GLenum result = glewInit();
  if (result == GLEW_OK) return true;
  // A GLEW built for GLX loads every core entry point under an EGL context and then reports
  // that it found no GLX display; with a context current and the entry points there, that
  // is a working load.
  return result == GLEW_ERROR_NO_GLX_DISPLAY && vyr::platform::CurrentGLContext() != nullptr &&
         CoreEntryPointsPresent();
}

}  // namespace

bool EnsureGLExtensionsLoaded() {
  static std::mutex mutex;
  static enum { kNotTried, kLoaded, kFailed } state = kNotTried;
  std::lock_guard<std::mutex> lock(mutex);
  if (state == kNotTried) state = LoadOnce() ? kLoaded : kFailed;
  return state == kLoaded;
}

}  // namespace ffgl
