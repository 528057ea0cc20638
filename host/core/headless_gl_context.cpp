/*
 * Reads the version and renderer strings of the current context, and returns empty strings when GL
 * gives none.
 */
#include "host/core/headless_gl_context.h"

#include <GL/glew.h>

namespace vyr::host {

std::string HeadlessGLContext::VersionString() const {
  const GLubyte* v = glGetString(GL_VERSION);
  return v ? reinterpret_cast<const char*>(v) : "";
}

std::string HeadlessGLContext::RendererString() const {
  const GLubyte* r = glGetString(GL_RENDERER);
  return r ? reinterpret_cast<const char*>(r) : "";
}

}  // namespace vyr::host
