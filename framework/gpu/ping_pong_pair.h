#pragma once
// Two equal targets holding a history: a pass reads Current(), writes Next(), then calls
// FlipAndStep(). The warm-up counter is 2 after every reset, so the first two passes
// after it run cold (warm = 0) and the third is the first warm one.
#include <cstdint>

#include "framework/gpu/render_target.h"

namespace vyr::gpu {

struct PingPongPair {
  RenderTarget targets[2];
  int current = 0;
  int32_t warmUp = 0;

  // Destroys and re-creates both members; resets the history. False when either fails
  // (both are then empty).
  bool Create(uint32_t width, uint32_t height, GLenum internalFormat) {
    Destroy();
    if (!targets[0].Create(width, height, internalFormat) || !targets[1].Create(width, height, internalFormat)) {
      Destroy();
      return false;
    }
    ResetHistory();
    return true;
  }
  void Destroy() {
    targets[0].Destroy();
    targets[1].Destroy();
    current = 0;
  }
  bool Exists() const { return targets[0].Exists() && targets[1].Exists(); }

  RenderTarget& Current() { return targets[current]; }
  const RenderTarget& Current() const { return targets[current]; }
  RenderTarget& Next() { return targets[current ^ 1]; }

  void ResetHistory() { warmUp = 2; }
  // The `warm` uniform of the pass that writes this pair.
  float Warm() const { return warmUp < 1 ? 1.0f : 0.0f; }
  void FlipAndStep() {
    current ^= 1;
    if (warmUp > 0) --warmUp;
  }
};

}  // namespace vyr::gpu
