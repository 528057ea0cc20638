/*
 * Keeps the double-buffered piece state and atlas targets. Create makes what is missing, clears
 * everything once the set is complete, and resets the current copy. Destroy and Exists cover all
 * ten targets.
 */
#include "framework/debris/debris_state.h"

#include "framework/gpu/target_clear.h"

namespace vyr::debris {

namespace {

bool EnsureTarget(gpu::RenderTarget& target, uint32_t width, uint32_t height, GLenum format) {
  return target.Exists() || target.Create(width, height, format);
}

}  // namespace

bool DebrisState::Create() {
  bool complete = true;
  for (int copy = 0; copy < 2; ++copy) {
    for (gpu::RenderTarget& texture : pieces_[copy]) {
      // The call comes before `&& complete`, so every target is still attempted after an earlier
      // one failed.
      complete = EnsureTarget(texture, kPieceCount, 1, GL_RGBA32F) && complete;
    }
    complete = EnsureTarget(atlas_[copy], kAtlasWidth, kAtlasHeight, GL_RGBA8) && complete;
  }
  // Nothing is cleared while any target is missing, so a partial set waits for a later call.
  if (!complete) return false;
  // An empty pool: every slot free (life 0), every tile transparent.
  for (int copy = 0; copy < 2; ++copy) {
    for (const gpu::RenderTarget& texture : pieces_[copy]) gpu::ClearToTransparent(texture);
    gpu::ClearToTransparent(atlas_[copy]);
  }
  current_ = 0;
  return true;
}

void DebrisState::Destroy() {
  for (int copy = 0; copy < 2; ++copy) {
    for (gpu::RenderTarget& texture : pieces_[copy]) texture.Destroy();
    atlas_[copy].Destroy();
  }
  current_ = 0;
}

bool DebrisState::Exists() const {
  for (int copy = 0; copy < 2; ++copy) {
    for (const gpu::RenderTarget& texture : pieces_[copy]) {
      if (!texture.Exists()) return false;
    }
    if (!atlas_[copy].Exists()) return false;
  }
  return true;
}

}  // namespace vyr::debris
