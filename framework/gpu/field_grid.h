#pragma once
// The analysis grid: always 480 texels wide, as tall as the host viewport's aspect asks
// (at least 16). Recomputed every frame from the last viewport the host gave.
#include <algorithm>
#include <cmath>

namespace vyr::gpu {

struct FieldGrid {
  static constexpr int kWidth = 480;
  int width = kWidth;
  int height = kWidth;

  // A zero-sized viewport counts as 1 x 1.
  static FieldGrid ForViewport(int viewportWidth, int viewportHeight) {
    double w = std::max(viewportWidth, 1);
    double h = std::max(viewportHeight, 1);
    FieldGrid grid;
    grid.height = std::max(16, int(std::lround(kWidth * h / w)));
    return grid;
  }

  // `fieldTexel` uniform.
  float TexelX() const { return 1.0f / float(width); }
  float TexelY() const { return 1.0f / float(height); }
};

}  // namespace vyr::gpu
