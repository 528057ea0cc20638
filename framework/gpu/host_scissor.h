#pragma once
// The host may leave the scissor test on (the state contract leaves it open). It must not
// clip offscreen passes, but it stays the host's rule for the host's own framebuffer: this
// guard turns it off while it lives, or until Restore, and puts back what it found.
#include <GL/glew.h>

namespace vyr::gpu {

class HostScissor {
 public:
  HostScissor() : enabled_(glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE) {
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
