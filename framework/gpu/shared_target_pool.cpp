/*
 * Keeps all live entries in one function-local list, searched linearly by context, size and
 * format. Acquire keeps the handle's own matching entry, else shares a matching entry by adding a
 * reference, else creates one starting at one reference. Release drops a reference and, at zero,
 * removes and deletes the entry.
 */
#include "framework/gpu/shared_target_pool.h"

#include <algorithm>
#include <vector>

namespace vyr::gpu {

namespace {

// Created on first use. Its destructor frees only the list's memory (no GL call): the host
// removes every instance, and so every entry, before it unloads the plugin.
std::vector<SharedTarget*>& Entries() {
  static std::vector<SharedTarget*> entries;
  return entries;
}

bool Matches(const SharedTarget* entry, platform::GLContextHandle context, uint32_t width, uint32_t height) {
  // The Exists check keeps out an entry whose target no longer exists.
  return entry->context == context && entry->width == width && entry->height == height &&
         entry->format == GL_RGBA8 && entry->target.Exists();
}

}  // namespace

bool SharedTargetPool::Acquire(SharedTarget** handle, uint32_t width, uint32_t height) {
  platform::GLContextHandle context = platform::CurrentGLContext();
  // Keeping the handle's own entry adds no reference, since the handle already holds one.
  if (*handle && Matches(*handle, context, width, height)) return true;
  // Releasing first may delete the old entry if this handle was its last holder; on failure below,
  // *handle stays null.
  Release(handle);
  for (SharedTarget* entry : Entries()) {
    if (Matches(entry, context, width, height)) {
      ++entry->references;
      *handle = entry;
      return true;
    }
  }
  auto* entry = new SharedTarget;
  entry->context = context;
  entry->width = width;
  entry->height = height;
  // A failed Create leaves the list unchanged; a new entry starts with one reference.
  if (!entry->target.Create(width, height, GL_RGBA8)) {
    delete entry;
    return false;
  }
  Entries().push_back(entry);
  *handle = entry;
  return true;
}

void SharedTargetPool::Release(SharedTarget** handle) {
  SharedTarget* entry = *handle;
  *handle = nullptr;
  if (!entry) return;
  // E.g. with two holders, the first Release leaves 1 and returns, and the second reaches 0 and
  // deletes.
  if (--entry->references >= 1) return;
  auto& entries = Entries();
  entries.erase(std::remove(entries.begin(), entries.end(), entry), entries.end());
  delete entry;
}

size_t SharedTargetPool::EntryCount() { return Entries().size(); }

}  // namespace vyr::gpu
