#pragma once
// Saves the GL state a frame touches when it is made and restores it when it goes, on every
// return path: the framebuffers, viewport, scissor test, program, selected unit and, on the
// framework's texture units, the 2D textures and sampler objects. While it lives no sampler
// object is bound on those units (a host's sampler would override the filtering every pass
// relies on) and the scissor test is off, so it cannot clip the offscreen passes; the host's
// scissor comes back early with RestoreScissor() before the host's framebuffer is drawn.
#include <GL/glew.h>

namespace vyr::gpu {

class FrameStateGuard {
 public:
  FrameStateGuard();
  ~FrameStateGuard();
  FrameStateGuard(const FrameStateGuard&) = delete;
  FrameStateGuard& operator=(const FrameStateGuard&) = delete;

  void RestoreScissor();

  static constexpr unsigned kUnits = 16;  // the framework's fixed units, 0 to 15

 private:
  GLint drawFramebuffer_ = 0;
  GLint readFramebuffer_ = 0;
  GLint viewport_[4] = {};
  GLint program_ = 0;
  GLint activeUnit_ = GL_TEXTURE0;
  GLint textures_[kUnits] = {};
  GLint samplers_[kUnits] = {};
  bool scissor_ = false;
  bool scissorRestored_ = false;
};

}  // namespace vyr::gpu
