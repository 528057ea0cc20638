#pragma once
// Where two output pictures of one size differ. Plain CPU code; RGBA floats, top row first.
#include <array>
#include <string>
#include <vector>

namespace vyr::host {

struct PictureDifference {
  long pixels = 0;       // pixels with any channel different
  float largest = 0.0f;  // largest channel difference (infinite where one side is not finite)
  int firstX = -1;       // the first differing pixel, from the top left
  int firstY = -1;
};

// Compares the pixels inside `box` (x, y from the top left, width, height; clipped to the
// picture); channels that differ by `tolerance` or less count as equal, and so do two NaNs
// (the output checks report those).
PictureDifference ComparePictures(const std::vector<float>& a, const std::vector<float>& b, int width, int height,
                                  const std::array<int, 4>& box, float tolerance = 0.0f);

}  // namespace vyr::host
