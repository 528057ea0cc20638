#pragma once
// The host may leave the scissor test on (the state contract leaves it open). It must not
// clip offscreen passes, but it stays the host's rule for the host's own framebuffer: this
// guard turns it off while it lives, or until Restore, and puts back what it found.
#include <GL/glew.h>

#include "framework/gpu/frame_state_guard.h"

namespace vyr::gpu {

class HostScissor {
 public:
  HostScissor() : enabled_(ScissorEnabledNow()) {
    if (enabled_) glDisable(GL_SCISSOR_TEST);
  }
  ~HostScissor() { Restore(); }
  HostScissor(const HostScissor&) = delete;
  HostScissor& operator=(const HostScissor&) = delete;

  void Restore() {
    if (enabled_ && !restored_) glEnable(GL_SCISSOR_TEST);
    restored_ = true;
  }

 private:
  bool enabled_;
  bool restored_ = false;
};

}  // namespace vyr::gpu
