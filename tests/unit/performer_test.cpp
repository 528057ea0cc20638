/*
 * Checks RenderPerformer, which fills a caller's vector with an RGBA frame of the given size for a
 * time in seconds. The tests check that the same inputs give the same bytes, that the alpha is
 * premultiplied with a clear border, the figure's height and shading, its motion over a loop, and
 * that tiny sizes work. Measure reduces a frame to a Coverage summary, and the tests compare those
 * numbers rather than single pixels.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "host/core/performer.h"

namespace vyr::test {
namespace {

// minRow and maxRow start at sentinels, so a fully transparent frame leaves minRow above maxRow.
// centroidX is the alpha-weighted mean column.
struct Coverage {
  int opaque = 0;
  int minRow = 1 << 30, maxRow = -1;
  double centroidX = 0.0;
  int minLuma = 255, maxLuma = 0;  // over opaque pixels
};

// Expects width * height * 4 bytes, row by row, and skips every pixel whose alpha is zero.
Coverage Measure(const std::vector<uint8_t>& rgba, int width, int height) {
  Coverage c;
  double weight = 0.0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
      if (p[3] == 0) continue;
      c.minRow = std::min(c.minRow, y);
      c.maxRow = std::max(c.maxRow, y);
      // Weighted by alpha: alpha 255 at x 10 and alpha 85 at x 14 give (2550 + 1190) / 340 = 11.
      c.centroidX += x * p[3];
      weight += p[3];
      if (p[3] == 255) {
        ++c.opaque;
        // Rec. 709 weights scaled by 10000, so white gives 255. It is taken only on opaque pixels,
        // because a partial pixel's premultiplied colour would read darker.
        const int luma = (p[0] * 2126 + p[1] * 7152 + p[2] * 722) / 10000;
        c.minLuma = std::min(c.minLuma, luma);
        c.maxLuma = std::max(c.maxLuma, luma);
      }
    }
  }
  // With no coverage the centroid stays 0 instead of dividing by zero.
  if (weight > 0.0) c.centroidX /= weight;
  return c;
}

TEST(PerformerTest, SameTimeAndSizeGiveTheSameBytes) {
  std::vector<uint8_t> first, second;
  vyr::host::RenderPerformer(1.25, 160, 90, &first);
  vyr::host::RenderPerformer(1.25, 160, 90, &second);
  EXPECT_EQ(first, second);
}

TEST(PerformerTest, IsPremultipliedWithTransparentSurroundings) {
  const int width = 320, height = 180;
  for (double seconds : {0.0, 1.7, 4.4, 8.9}) {
    SCOPED_TRACE(seconds);
    std::vector<uint8_t> rgba;
    vyr::host::RenderPerformer(seconds, width, height, &rgba);
    ASSERT_EQ(rgba.size(), static_cast<size_t>(width) * height * 4);
    // Premultiplication keeps each colour byte at or below its alpha.
    for (size_t i = 0; i < rgba.size(); i += 4)
      ASSERT_TRUE(rgba[i] <= rgba[i + 3] && rgba[i + 1] <= rgba[i + 3] && rgba[i + 2] <= rgba[i + 3]) << "pixel " << i / 4;
    // Edge columns and the top row stay clear of the figure.
    for (int y = 0; y < height; ++y) {
      // The +3 picks the alpha of the first column's pixel; the next line does the same for the
      // last column at width - 1.
      EXPECT_EQ(rgba[(static_cast<size_t>(y) * width) * 4 + 3], 0);
      EXPECT_EQ(rgba[(static_cast<size_t>(y) * width + width - 1) * 4 + 3], 0);
    }
    for (int x = 0; x < width; ++x) EXPECT_EQ(rgba[static_cast<size_t>(x) * 4 + 3], 0);
  }
}

TEST(PerformerTest, StandsMostOfTheFrameTallWithShadedSoftEdgedBody) {
  const int width = 640, height = 360;
  std::vector<uint8_t> rgba;
  vyr::host::RenderPerformer(2.0, width, height, &rgba);
  const Coverage c = Measure(rgba, width, height);
  // Rows 50 to 319 of 360, for example, give 270 / 360 = 0.75.
  const double tall = static_cast<double>(c.maxRow - c.minRow + 1) / height;
  EXPECT_GT(tall, 0.7);
  EXPECT_LT(tall, 0.9);
  // A solid body, not a wisp: several percent of the frame is fully covered.
  EXPECT_GT(c.opaque, width * height / 40);
  // Shading: luma inside the body spans a good part of the range.
  EXPECT_GT(c.maxLuma - c.minLuma, 60);
  // Soft edges: partly covered pixels exist.
  int partlyCovered = 0;
  // Starts at 3 to step through the alpha bytes only; each partly covered pixel adds 1.
  for (size_t i = 3; i < rgba.size(); i += 4) partlyCovered += rgba[i] > 0 && rgba[i] < 255;
  EXPECT_GT(partlyCovered, 100);
}

TEST(PerformerTest, MovesAcrossTheFrameAndSwingsItsLimbs) {
  const int width = 320, height = 180;
  std::vector<uint8_t> a, b, c;
  vyr::host::RenderPerformer(0.0, width, height, &a);
  // A quarter loop must carry the centroid more than 64 px at this width.
  vyr::host::RenderPerformer(vyr::host::kPerformerLoopSeconds / 4.0, width, height, &b);
  // A fraction of a stride later the limbs have moved.
  vyr::host::RenderPerformer(0.3, width, height, &c);
  EXPECT_GT(Measure(b, width, height).centroidX - Measure(a, width, height).centroidX, width * 0.2);
  EXPECT_NE(a, c);
  // Back where it started after one loop.
  std::vector<uint8_t> loop;
  vyr::host::RenderPerformer(vyr::host::kPerformerLoopSeconds, width, height, &loop);
  EXPECT_NEAR(Measure(loop, width, height).centroidX, Measure(a, width, height).centroidX, 2.0);
}

TEST(PerformerTest, TinyAndEmptySizesAreSafe) {
  std::vector<uint8_t> rgba;
  vyr::host::RenderPerformer(1.0, 0, 0, &rgba);
  EXPECT_TRUE(rgba.empty());
  vyr::host::RenderPerformer(1.0, 3, 2, &rgba);
  // 3 x 2 pixels x 4 bytes.
  EXPECT_EQ(rgba.size(), 24u);
}

}  // namespace
}  // namespace vyr::test
