#include "framework/gpu/frame_state_guard.h"

namespace vyr::gpu {

FrameStateGuard::FrameStateGuard() {
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebuffer_);
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer_);
  glGetIntegerv(GL_VIEWPORT, viewport_);
  glGetIntegerv(GL_CURRENT_PROGRAM, &program_);
  glGetIntegerv(GL_ACTIVE_TEXTURE, &activeUnit_);
  for (unsigned unit = 0; unit < kUnits; ++unit) {
    glActiveTexture(GL_TEXTURE0 + unit);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &textures_[unit]);
    glGetIntegerv(GL_SAMPLER_BINDING, &samplers_[unit]);
    if (samplers_[unit] != 0) glBindSampler(unit, 0);
  }
  glActiveTexture(GLenum(activeUnit_));
  scissor_ = glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE;
  if (scissor_) glDisable(GL_SCISSOR_TEST);
}

FrameStateGuard::~FrameStateGuard() {
  for (unsigned unit = 0; unit < kUnits; ++unit) {
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, GLuint(textures_[unit]));
    if (samplers_[unit] != 0) glBindSampler(unit, GLuint(samplers_[unit]));
  }
  glActiveTexture(GLenum(activeUnit_));
  glUseProgram(GLuint(program_));
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(drawFramebuffer_));
  glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(readFramebuffer_));
  glViewport(viewport_[0], viewport_[1], viewport_[2], viewport_[3]);
  RestoreScissor();
}

void FrameStateGuard::RestoreScissor() {
  if (scissor_ && !scissorRestored_) glEnable(GL_SCISSOR_TEST);
  scissorRestored_ = true;
}

}  // namespace vyr::gpu
