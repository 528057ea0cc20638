/*
 * Counts the cells whose red, green or blue mean moved by more than kCellChange since the last
 * signature. It reports a cut when that count reaches kCutShare of all cells.
 */
#include "personkey/cut_detector.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace vyr::personkey {

bool CutDetector::IsCut(const std::vector<float>& signature) {
  const size_t cells = signature.size() / 4;
  bool cut = false;
  if (cells > 0 && previous_.size() == signature.size()) {
    size_t changed = 0;
    for (size_t cell = 0; cell < cells; ++cell) {
      float change = 0.0f;
      // The largest change among the three colour channels counts, and alpha is skipped.
      for (size_t c = 0; c < 3; ++c) change = std::max(change, std::fabs(signature[cell * 4 + c] - previous_[cell * 4 + c]));
      changed += change > kCellChange ? 1 : 0;
    }
    // With 100 cells, 40 or more changed cells make a cut.
    cut = float(changed) >= kCutShare * float(cells);
  }
  // Stored even when the sizes differ, so a new size is compared from the next frame on.
  previous_ = signature;
  return cut;
}

}  // namespace vyr::personkey
