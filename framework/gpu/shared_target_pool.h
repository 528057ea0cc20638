#pragma once
// Transient GL_RGBA8 targets shared by instances on one GL context: a pooled target is
// written and consumed within one instance's frame, and the host renders instances one
// after another, so equal sizes can share. Render thread only; no lock.
// A handle is a pointer to an entry or null; entries belong to the pool.
#include <cstddef>
#include <cstdint>
#include <utility>

#include "framework/gpu/render_target.h"
#include "platform/platform.h"

namespace vyr::gpu {

struct SharedTarget {
  platform::GLContextHandle context = nullptr;
  uint32_t width = 0;
  uint32_t height = 0;
  GLenum format = GL_RGBA8;
  int32_t references = 1;
  RenderTarget target;
};

class SharedTargetPool {
 public:
  // Makes *handle hold a target of width x height on the current context, reusing the
  // entry it holds or another one of that size. On failure *handle is null.
  static bool Acquire(SharedTarget** handle, uint32_t width, uint32_t height);
  // Drops the handle's reference (the last one destroys the target) and nulls it.
  static void Release(SharedTarget** handle);

  // For tests: entries in the pool.
  static size_t EntryCount();
};

// One instance's hold on a pooled target: move-only, released by Release or destruction
// (with the target's context current).
class PooledTarget {
 public:
  PooledTarget() = default;
  PooledTarget(PooledTarget&& other) noexcept : entry_(std::exchange(other.entry_, nullptr)) {}
  PooledTarget& operator=(PooledTarget&& other) noexcept {
    if (this != &other) {
      Release();
      entry_ = std::exchange(other.entry_, nullptr);
    }
    return *this;
  }
  PooledTarget(const PooledTarget&) = delete;
  PooledTarget& operator=(const PooledTarget&) = delete;
  ~PooledTarget() { Release(); }

  // See SharedTargetPool::Acquire.
  bool Acquire(uint32_t width, uint32_t height) { return SharedTargetPool::Acquire(&entry_, width, height); }
  void Release() { SharedTargetPool::Release(&entry_); }
  // Only while held.
  const RenderTarget& Target() const { return entry_->target; }

 private:
  SharedTarget* entry_ = nullptr;
};

}  // namespace vyr::gpu
