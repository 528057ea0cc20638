/*
 * Counts the pixels inside a clipped box where two RGBA float pictures differ by more than a
 * tolerance, and records the first such pixel in row order and the largest channel difference.
 * Both buffers must hold width x height x 4 floats.
 */
#include "host/core/picture_difference.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vyr::host {

PictureDifference ComparePictures(const std::vector<float>& a, const std::vector<float>& b, int width, int height,
                                  const std::array<int, 4>& box, float tolerance) {
  PictureDifference difference;
  const int x0 = std::max(box[0], 0), y0 = std::max(box[1], 0);
  const int x1 = std::min(box[0] + box[2], width), y1 = std::min(box[1] + box[3], height);
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const size_t at = (size_t(y) * size_t(width) + size_t(x)) * 4;
      float largest = 0.0f;
      for (size_t c = at; c < at + 4; ++c) {
        if (a[c] == b[c] || (std::isnan(a[c]) && std::isnan(b[c]))) continue;
        const float d = std::fabs(a[c] - b[c]);
        // A NaN against a number gives a NaN difference, which is recorded as infinity, so it
        // exceeds any finite tolerance.
        largest = std::max(largest, std::isnan(d) ? std::numeric_limits<float>::infinity() : d);
      }
      if (largest <= tolerance) continue;
      if (difference.pixels++ == 0) {
        difference.firstX = x;
        difference.firstY = y;
      }
      difference.largest = std::max(difference.largest, largest);
    }
  }
  return difference;
}

}  // namespace vyr::host
