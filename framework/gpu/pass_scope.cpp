#include "framework/gpu/pass_scope.h"

#include "framework/gpu/frame_state_guard.h"

namespace vyr::gpu {

PassScope::PassScope(const RenderTarget& target)
    : PassScope(target.Framebuffer(), target.Width(), target.Height()) {}

PassScope::PassScope(GLuint framebuffer, uint32_t width, uint32_t height)
    : offscreen_(true), previousFramebuffers_(FramebuffersToRestore()) {
  ViewportToRestore(previousViewport_);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glViewport(0, 0, GLsizei(width), GLsizei(height));
  if (ScissorEnabledNow()) {
    SetScissorNow(false);
    scissorSwitched_ = true;
  }
}

PassScope::PassScope(HostFramebuffer host) : offscreen_(false) {
  ViewportToRestore(previousViewport_);
  const GLint* box = host.viewport ? host.viewport : previousViewport_;
  glViewport(box[0], box[1], box[2], box[3]);
  if (HostScissorEnabled() && !ScissorEnabledNow()) {
    SetScissorNow(true);
    scissorSwitched_ = true;
  }
}

PassScope::~PassScope() {
  for (unsigned unit = kTextureUnits; unit-- > 0;) {
    if (!unitBound_[unit]) continue;
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, 0);
  }
  glActiveTexture(GL_TEXTURE0);
  if (scissorSwitched_) SetScissorNow(offscreen_);
  if (offscreen_) {
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, previousFramebuffers_.draw);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, previousFramebuffers_.read);
  }
  glViewport(previousViewport_[0], previousViewport_[1], previousViewport_[2], previousViewport_[3]);
}

void PassScope::BindTexture(unsigned unit, GLuint texture) {
  if (unit >= kTextureUnits) return;
  glActiveTexture(GL_TEXTURE0 + unit);
  glBindTexture(GL_TEXTURE_2D, texture);
  glActiveTexture(GL_TEXTURE0);
  unitBound_[unit] = true;
}

}  // namespace vyr::gpu
