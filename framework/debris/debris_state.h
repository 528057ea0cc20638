#pragma once
// The pieces' state and their atlas, on the GPU: four 96 x 1 RGBA32F textures S0..S3 (piece i
// is texel i) and a 384 x 256 RGBA8 atlas of 32 x 32 tiles, each in two copies that one index
// flips together. Created once, cleared to transparent black, kept across size changes;
// destroyed in Clean.
#include <cstdint>

#include "framework/gpu/render_target.h"

namespace vyr::debris {

constexpr int kPieceCount = 96;
constexpr int kStateTextureCount = 4;
constexpr uint32_t kAtlasWidth = 384;
constexpr uint32_t kAtlasHeight = 256;

class DebrisState {
 public:
  // Creates what is missing; when that makes the set complete, clears all ten targets.
  // False when a creation failed (what was made stays, the next call makes the rest).
  bool Create();
  void Destroy();
  bool Exists() const;

  const gpu::RenderTarget& Current(int texture) const { return pieces_[current_][texture]; }
  const gpu::RenderTarget& Next(int texture) const { return pieces_[current_ ^ 1][texture]; }
  const gpu::RenderTarget& CurrentAtlas() const { return atlas_[current_]; }
  const gpu::RenderTarget& NextAtlas() const { return atlas_[current_ ^ 1]; }
  // The new state and atlas become current.
  void Flip() { current_ ^= 1; }

 private:
  gpu::RenderTarget pieces_[2][kStateTextureCount];
  gpu::RenderTarget atlas_[2];
  int current_ = 0;
};

}  // namespace vyr::debris
