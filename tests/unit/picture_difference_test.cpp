/*
 * Checks ComparePictures on a 4x3 picture with four float channels per pixel. Every value is 0.5
 * except the one channel each case changes. Each case gives the search box, the tolerance, the
 * expected count of changed pixels, the largest difference and the first changed pixel.
 */
#include "host/core/picture_difference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vyr::host {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

struct Case {
  const char* name;
  int x, y, channel;  // the one changed channel of a 4x3 picture, from the top left
  float before, after;
  // The box is left, top, width, height: {2, 1, 2, 2} covers columns 2-3 and rows 1-2, so it holds
  // pixel (3, 2), while {0, 0, 3, 2} stops short of it.
  std::array<int, 4> box;
  // A difference of 0.001 stays within 0.002, so nothing is counted and largest stays 0; 0.01 goes
  // beyond it.
  float tolerance;
  long pixels;
  float largest;
};

TEST(PictureDifferenceTest, CountsChangedPixelsInsideTheBox) {
  const Case cases[] = {
      {"equal", 1, 1, 0, 0.5f, 0.5f, {0, 0, 4, 3}, 0.0f, 0, 0.0f},
      {"one channel", 2, 1, 3, 0.5f, 0.25f, {0, 0, 4, 3}, 0.0f, 1, 0.25f},
      {"outside the box", 3, 2, 0, 0.5f, 1.0f, {0, 0, 3, 2}, 0.0f, 0, 0.0f},
      {"inside a box off the origin", 3, 2, 1, 0.5f, 1.0f, {2, 1, 2, 2}, 0.0f, 1, 0.5f},
      {"box beyond the picture is clipped", 3, 2, 1, 0.5f, 1.0f, {2, 1, 40, 40}, 0.0f, 1, 0.5f},
      {"within the tolerance", 0, 0, 2, 0.5f, 0.501f, {0, 0, 4, 3}, 0.002f, 0, 0.0f},
      {"beyond the tolerance", 0, 0, 2, 0.5f, 0.51f, {0, 0, 4, 3}, 0.002f, 1, 0.01f},
      {"NaN on both sides", 1, 0, 0, kNaN, kNaN, {0, 0, 4, 3}, 0.0f, 0, 0.0f},
      {"infinity on both sides", 1, 0, 0, kInf, kInf, {0, 0, 4, 3}, 0.0f, 0, 0.0f},
      {"NaN on one side", 1, 0, 0, 0.5f, kNaN, {0, 0, 4, 3}, 1.0f, 1, kInf},
  };
  for (const Case& c : cases) {
    std::vector<float> a(4 * 3 * 4, 0.5f);
    // Pixels are stored row by row with four channels each: pixel (2, 1), channel 3 is at (1 * 4 +
    // 2) * 4 + 3 = 27.
    const size_t at = (size_t(c.y) * 4 + size_t(c.x)) * 4 + size_t(c.channel);
    a[at] = c.before;
    std::vector<float> b = a;
    b[at] = c.after;
    const PictureDifference d = ComparePictures(a, b, 4, 3, c.box, c.tolerance);
    EXPECT_EQ(d.pixels, c.pixels) << c.name;
    // Infinity is checked with isinf, because EXPECT_NEAR on two infinities would subtract them to
    // NaN.
    if (std::isinf(c.largest)) EXPECT_TRUE(std::isinf(d.largest)) << c.name;
    else EXPECT_NEAR(d.largest, c.largest, 1e-6f) << c.name;
    if (c.pixels) {
      EXPECT_EQ(d.firstX, c.x) << c.name;
      EXPECT_EQ(d.firstY, c.y) << c.name;
    }
  }
}

}  // namespace
}  // namespace vyr::host
