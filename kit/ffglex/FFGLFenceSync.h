#pragma once
// The one owner of a fence sync object (a GLsync, not a name, so not a GLObject), with the
// same rules: move-only, empty after a move, deleted by Reset or destruction while its
// context is current.
#include <GL/glew.h>

#include <cassert>
#include <utility>

#include "platform/platform.h"

namespace ffglex {

class GLFenceSync {
 public:
  GLFenceSync() = default;
  GLFenceSync(GLFenceSync&& other) noexcept
      : sync_(std::exchange(other.sync_, nullptr)), context_(std::exchange(other.context_, nullptr)) {}
  GLFenceSync& operator=(GLFenceSync&& other) noexcept {
    if (this != &other) {
      Reset();
      sync_ = std::exchange(other.sync_, nullptr);
      context_ = std::exchange(other.context_, nullptr);
    }
    return *this;
  }
  GLFenceSync(const GLFenceSync&) = delete;
  GLFenceSync& operator=(const GLFenceSync&) = delete;
  ~GLFenceSync() {
    if (sync_ && vyr::platform::CurrentGLContext() == context_) {
      Reset();
      return;
    }
    assert(!sync_ && "fence destroyed after its context was gone");
  }

  // A fence after every command issued so far; empty when GL could not make one.
  static GLFenceSync AfterCommandsSoFar() {
    GLFenceSync fence;
    fence.sync_ = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    fence.context_ = fence.sync_ ? vyr::platform::CurrentGLContext() : nullptr;
    return fence;
  }

  // True once the GPU has passed the fence; flushes, never waits.
  bool Passed() const {
    const GLenum status = glClientWaitSync(sync_, GL_SYNC_FLUSH_COMMANDS_BIT, 0);
    return status == GL_ALREADY_SIGNALED || status == GL_CONDITION_SATISFIED;
  }

  void Reset() {
    if (sync_) glDeleteSync(sync_);
    sync_ = nullptr;
    context_ = nullptr;
  }
  explicit operator bool() const { return sync_ != nullptr; }

 private:
  GLsync sync_ = nullptr;
  vyr::platform::GLContextHandle context_ = nullptr;
};

}  // namespace ffglex
