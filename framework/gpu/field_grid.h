#pragma once
// The analysis grid: always 480 texels wide, as tall as the host viewport's aspect asks
// (at least 16). Recomputed every frame from the last viewport the host gave.
#include "framework/sizes/frame_sizes.h"

namespace vyr::gpu {

struct FieldGrid {
  static constexpr int kWidth = 480;
  int width = kWidth;
  int height = kWidth;

  // A zero-sized viewport counts as 1 x 1.
  static FieldGrid ForViewport(int viewportWidth, int viewportHeight) {
    FieldGrid grid;
    grid.height = sizes::FieldGridHeight(viewportWidth, viewportHeight);
    return grid;
  }

  // `fieldTexel` uniform.
  float TexelX() const { return 1.0f / float(width); }
  float TexelY() const { return 1.0f / float(height); }
};

}  // namespace vyr::gpu
