#pragma once
// Tells a cut, or any sudden change of the whole picture, from motion and camera noise: each
// frame's signature (the mean colour of a coarse grid of cells) against the last one's. A pan
// or a dancer changes a cell's mean by a fraction of its contrast; a cut or a flash changes
// most cells at once. Plain C++, no GL.
#include <vector>

namespace vyr::personkey {

// Change of a cell's mean red, green or blue (0..1) that counts as the cell changing, and
// the share of changed cells that makes a cut.
constexpr float kCellChange = 0.1f;
constexpr float kCutShare = 0.4f;

class CutDetector {
 public:
  // True when most cells of `signature` (RGBA per cell) differ from the last signature of
  // the same size; false for the first one and after Forget.
  bool IsCut(const std::vector<float>& signature);
  void Forget() { previous_.clear(); }

 private:
  std::vector<float> previous_;
};

}  // namespace vyr::personkey
