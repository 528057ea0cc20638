// Telling a cut from motion and noise on the picture's signature.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "personkey/cut_detector.h"

namespace vyr::test {
namespace {

// Cells per side, so a signature holds 16 * 16 * 4 = 1024 floats.
constexpr int kCells = 16;

// A signature of `colour(x, y)` per cell, RGBA.
std::vector<float> Signature(const std::function<float(float x, float y)>& colour) {
  std::vector<float> cells;
  for (int y = 0; y < kCells; ++y) {
    for (int x = 0; x < kCells; ++x) {
      const float v = colour(float(x), float(y));
      // Red v, green 0.8v, blue 1 - v and alpha 1, so any change in v moves all three colour
      // channels.
      cells.insert(cells.end(), {v, 0.8f * v, 1.0f - v, 1.0f});
    }
  }
  return cells;
}

// A lit figure on a gradient, `shift` cells to the right.
float Stage(float x, float y, float shift) {
  // An ellipse 3 cells in half-width and 6 in half-height around the centre plus shift reads 0.85.
  // Outside it, a gradient runs from 0.1 to 0.4 across x.
  const float dx = (x - 7.5f - shift) / 3.0f, dy = (y - 7.5f) / 6.0f;
  return dx * dx + dy * dy < 1.0f ? 0.85f : 0.1f + 0.02f * x;
}

TEST(CutDetectorTest, CutsOnlyWhereMostOfThePictureChangesAtOnce) {
  // A fixed seed keeps the noise case the same on every run. The standard deviation is three 8-bit
  // steps.
  std::mt19937 random(3);
  std::normal_distribution<float> noise(0.0f, 3.0f / 255.0f);
  const std::vector<float> still = Signature([](float x, float y) { return Stage(x, y, 0.0f); });
  struct Case {
    const char* what;
    std::vector<float> next;
    bool cut;
  };
  const Case cases[] = {
      {"the same picture", still, false},
      {"camera noise", Signature([&](float x, float y) { return Stage(x, y, 0.0f) + noise(random); }), false},
      // 12 px a frame at 1920 wide is a tenth of a cell.
      {"a fast pan", Signature([](float x, float y) { return Stage(x, y, 0.1f); }), false},
      {"the figure a whole cell on", Signature([](float x, float y) { return Stage(x, y, 1.0f); }), false},
      {"another picture", Signature([](float x, float y) { return 0.6f - 0.03f * y + 0.01f * x; }), true},
      {"a flash", Signature([](float x, float y) { return Stage(x, y, 0.0f) + 0.3f; }), true},
      {"a fade to black", Signature([](float, float) { return 0.0f; }), true},
  };
  for (const Case& c : cases) {
    // A fresh detector for each case, so each next picture is compared with still alone.
    personkey::CutDetector detector;
    EXPECT_FALSE(detector.IsCut(still)) << "the first picture has nothing to differ from";
    EXPECT_EQ(detector.IsCut(c.next), c.cut) << c.what;
  }
}

TEST(CutDetectorTest, ComparesWithTheLastPictureAndNothingAfterForget) {
  const std::vector<float> a = Signature([](float x, float y) { return Stage(x, y, 0.0f); });
  const std::vector<float> b = Signature([](float, float y) { return 0.9f - 0.05f * y; });
  personkey::CutDetector detector;
  EXPECT_FALSE(detector.IsCut(a));
  EXPECT_TRUE(detector.IsCut(b));
  // b now matches the picture before it.
  EXPECT_FALSE(detector.IsCut(b)) << "the cut is over once the new picture stays";
  detector.Forget();
  EXPECT_FALSE(detector.IsCut(a));
  // An empty signature returns no cut and, as the next check shows, leaves nothing to compare
  // with.
  EXPECT_FALSE(detector.IsCut({})) << "no signature (a failed readback) is no cut";
  EXPECT_FALSE(detector.IsCut(b)) << "nothing to compare with after an empty signature";
}

}  // namespace
}  // namespace vyr::test
