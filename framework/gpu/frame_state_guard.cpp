/*
 * Records the host GL state a frame disturbs (framebuffers, viewport, per-unit samplers and the
 * scissor test), then unbinds the samplers and disables the scissor; the destructor puts it all
 * back. Guards nest through a thread-local pointer to the innermost guard. The free functions
 * answer from that guard during a frame and query GL directly otherwise.
 */
#include "framework/gpu/frame_state_guard.h"

#include <algorithm>

namespace vyr::gpu {

namespace {

// GL state belongs to the context current on a thread, so what a frame knows of it does too.
thread_local const FrameStateGuard* running = nullptr;

}  // namespace

FrameStateGuard::FrameStateGuard(GLuint callerProgram)
    : outer_(running), program_(callerProgram) {
  GLint framebuffer = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
  framebuffers_.draw = GLuint(framebuffer);
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &framebuffer);
  framebuffers_.read = GLuint(framebuffer);
  glGetIntegerv(GL_VIEWPORT, viewport_);
  // Every unit, not only those a setting turns on: a unit left out is one pass away from
  // sampling with the host's filtering.
  for (unsigned unit = 0; unit < kTextureUnits; ++unit) {
    glActiveTexture(GL_TEXTURE0 + unit);
    glGetIntegerv(GL_SAMPLER_BINDING, &samplers_[unit]);
    // Only nonzero bindings are unbound here, and only those are rebound in the destructor.
    if (samplers_[unit] != 0) glBindSampler(unit, 0);
  }
  glActiveTexture(GL_TEXTURE0);
  scissor_ = glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE;
  // The destructor re-enables the scissor only if the state SetScissor last recorded differs from
  // the host's.
  if (scissor_) glDisable(GL_SCISSOR_TEST);
  running = this;
}

FrameStateGuard::~FrameStateGuard() {
  running = outer_;
  for (unsigned unit = 0; unit < kTextureUnits; ++unit) {
    if (samplers_[unit] != 0) glBindSampler(unit, GLuint(samplers_[unit]));
  }
  glActiveTexture(GL_TEXTURE0);
  // The program restored is the one passed in, not a value queried here.
  glUseProgram(program_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffers_.draw);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffers_.read);
  glViewport(viewport_[0], viewport_[1], viewport_[2], viewport_[3]);
  if (scissor_ != scissorOn_) SetScissor(scissor_);
}

void FrameStateGuard::SetScissor(bool on) const {
  if (on) {
    glEnable(GL_SCISSOR_TEST);
  } else {
    glDisable(GL_SCISSOR_TEST);
  }
  scissorOn_ = on;
}

const FrameStateGuard* FrameStateGuard::Running() { return running; }

// During a frame this returns the host's bindings from the start of the frame, not the ones the
// passes have left.
ffglex::FramebufferBindings FramebuffersToRestore() {
  if (running) return running->HostFramebuffers();
  GLint draw = 0, read = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
  return {GLuint(draw), GLuint(read)};
}

void ViewportToRestore(GLint box[4]) {
  if (running) {
    std::copy(running->HostViewport(), running->HostViewport() + 4, box);
  } else {
    glGetIntegerv(GL_VIEWPORT, box);
  }
}

GLuint ProgramToRestore() {
  if (running) return running->CallerProgram();
  GLint program = 0;
  glGetIntegerv(GL_CURRENT_PROGRAM, &program);
  return GLuint(program);
}

bool ScissorEnabledNow() { return running ? running->ScissorEnabled() : glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE; }

bool HostScissorEnabled() {
  return running ? running->HostScissorEnabled() : glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE;
}

GLuint PictureSamplerFor(GLuint texture) {
  // This returns 0 outside a frame, for texture 0, and for any texture other than the frame's
  // picture.
  if (!running || texture == 0 || texture != running->Picture()) return 0;
  return running->PictureSampler();
}

void SetScissorNow(bool on) {
  if (running) {
    // This goes through the guard so its record of the scissor state stays in step.
    running->SetScissor(on);
  } else if (on) {
    glEnable(GL_SCISSOR_TEST);
  } else {
    glDisable(GL_SCISSOR_TEST);
  }
}

}  // namespace vyr::gpu
