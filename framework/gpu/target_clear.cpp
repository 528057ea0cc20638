#include "framework/gpu/target_clear.h"

#include "kit/ffglex/FFGLScopedBindings.h"

namespace vyr::gpu {

void ClearToTransparent(const RenderTarget& target) {
  if (!target.Exists()) return;
  GLint viewport[4];
  GLfloat clearColour[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColour);
  {
    ffglex::ScopedFBOBinding binding(target.Framebuffer());
    glViewport(0, 0, GLsizei(target.Width()), GLsizei(target.Height()));
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  glClearColor(clearColour[0], clearColour[1], clearColour[2], clearColour[3]);
  glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}

void ClearToTransparent(const PingPongPair& pair) {
  ClearToTransparent(pair.targets[0]);
  ClearToTransparent(pair.targets[1]);
}

}  // namespace vyr::gpu
