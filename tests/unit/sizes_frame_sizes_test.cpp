/*
 * Checks the size rules of vyr::sizes against tables of inputs and expected results. The rules
 * covered are the field grid height from the viewport's aspect, the render scale from an option
 * and the viewport, and the rounded render size. Also covered are the reduced-scale test, when the
 * inertia pre-filter is wanted, and the stabilised, memory, echo and pre sizes. Each function is
 * called on its own with plain numbers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "framework/sizes/frame_sizes.h"

namespace {

using vyr::sizes::Size2;

struct ViewportCase {
  int width, height;
  int expected;
};

TEST(FrameSizes, FieldGridHeightFollowsTheViewportAspect) {
  // The expectations match 480 times height over width, truncated: 480 * 1920 / 1080 = 853.3 gives
  // 853, while 4000 x 100 gives 12 and is raised to 16.
  const ViewportCase cases[] = {
      {1920, 1080, 270}, {1280, 720, 270},  // same aspect keeps the grid and its history
      {1920, 1200, 300}, {1080, 1920, 853}, {4000, 100, 16},  // at least 16 lines
      {0, 0, 480},                                            // treated as 1 x 1
  };
  for (const auto& c : cases)
    EXPECT_EQ(vyr::sizes::FieldGridHeight(c.width, c.height), c.expected) << c.width << "x" << c.height;
}

struct ScaleCase {
  const char* label;
  float option;
  int width, height;
  float expected;
};

TEST(FrameSizes, RenderScaleFromOptionAndViewport) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Options 1, 2 and 3 are 100%, 75% and 50%, and anything else is Auto. Auto keeps full scale
  // while sqrt(3840 * 2160 / area) is at least 0.92: 4300 x 2250 gives 0.926, and 7680 x 4320
  // gives exactly 0.5.
  const ScaleCase cases[] = {
      {"Auto at 1920x1080", 0.0f, 1920, 1080, 1.0f},
      {"Auto at 3840x2160", 0.0f, 3840, 2160, 1.0f},
      {"Auto at 4096x2160 stays full (0.968 >= 0.92)", 0.0f, 4096, 2160, 1.0f},
      {"Auto just under the threshold area", 0.0f, 4300, 2250, 1.0f},
      {"Auto at 7680x4320", 0.0f, 7680, 4320, 0.5f},
      {"Auto at a zero viewport", 0.0f, 0, 0, 1.0f},
      {"Full at 7680x4320", 1.0f, 7680, 4320, 1.0f},
      {"75%", 2.0f, 1920, 1080, 0.75f},
      {"50%", 3.0f, 1920, 1080, 0.5f},
      {"option rounds to nearest: 0.6 is Full", 0.6f, 7680, 4320, 1.0f},
      {"option rounds to nearest: 2.4 is 75%", 2.4f, 1920, 1080, 0.75f},
      {"out-of-range option is Auto", 4.0f, 7680, 4320, 0.5f},
      {"negative option is Auto", -1.0f, 7680, 4320, 0.5f},
      {"NaN option is Auto", nan, 7680, 4320, 0.5f},
  };
  for (const auto& c : cases)
    EXPECT_FLOAT_EQ(vyr::sizes::RenderScale(c.option, c.width, c.height), c.expected) << c.label;

  // Above the threshold area Auto brings the output down to 3840 x 2160's area.
  float s = vyr::sizes::RenderScale(0.0f, 4400, 2250);
  // 8294400 is 3840 * 2160, so the scale comes out near 0.915.
  EXPECT_FLOAT_EQ(s, float(std::sqrt(8294400.0 / (4400.0 * 2250.0))));
  EXPECT_LT(s, 0.92f);
}

// Sides are scaled, rounded half away from zero, then raised to at least 16: 33 * 0.5 = 16.5 gives
// 17, and 20 * 0.5 = 10 gives 16.
TEST(FrameSizes, RenderSizeRoundsHalvesAwayAndKeepsSixteen) {
  struct Case {
    int width, height;
    float scale;
    Size2 expected;
  } cases[] = {
      {1920, 1080, 0.75f, {1440, 810}},  {20, 20, 0.5f, {16, 16}},    {7680, 4320, 0.5f, {3840, 2160}},
      {1001, 33, 0.5f, {501, 17}},       {1920, 1080, 1.0f, {1920, 1080}}, {0, 0, 1.0f, {16, 16}},
  };
  for (const auto& c : cases) {
    Size2 size = vyr::sizes::RenderSize(c.width, c.height, c.scale);
    EXPECT_EQ(size, c.expected) << c.width << "x" << c.height << " at " << c.scale << " gave " << size.width
                                << "x" << size.height;
  }
}

TEST(FrameSizes, ReducedScaleIsBelowPoint999) {
  EXPECT_TRUE(vyr::sizes::IsReducedScale(0.5f));
  EXPECT_TRUE(vyr::sizes::IsReducedScale(0.998f));
  EXPECT_FALSE(vyr::sizes::IsReducedScale(0.999f));
  EXPECT_FALSE(vyr::sizes::IsReducedScale(1.0f));
}

// The area must be strictly above 4,000,000 and the first flag set; 65536 * 65536 is 2^32, which
// is 0 in 32-bit arithmetic.
TEST(FrameSizes, InertiaPreFilterAboveFourMillionPixelsWithGenericInertia) {
  EXPECT_FALSE(vyr::sizes::InertiaPreFilterWanted(true, {2000, 2000}));  // exactly 4,000,000
  EXPECT_TRUE(vyr::sizes::InertiaPreFilterWanted(true, {2001, 2000}));
  EXPECT_FALSE(vyr::sizes::InertiaPreFilterWanted(false, {3840, 2160}));
  // The product must not wrap around in 32-bit arithmetic.
  EXPECT_TRUE(vyr::sizes::InertiaPreFilterWanted(true, {65536, 65536}));
}

// At full scale the allocated size is kept even above the render size. At a reduced scale it is
// limited to the render size, and a zero allocation becomes 1 x 1.
TEST(FrameSizes, StabilisedSizeIsAllocatedSizeLimitedWhenReduced) {
  EXPECT_EQ(vyr::sizes::StabilisedSize(2048, 1080, 1.0f, {1920, 1080}), (Size2{2048, 1080}));
  EXPECT_EQ(vyr::sizes::StabilisedSize(2048, 1080, 0.5f, {960, 540}), (Size2{960, 540}));
  EXPECT_EQ(vyr::sizes::StabilisedSize(640, 360, 0.5f, {960, 540}), (Size2{640, 360}));
  EXPECT_EQ(vyr::sizes::StabilisedSize(0, 0, 1.0f, {16, 16}), (Size2{1, 1}));
}

// Sides are scaled, then shrunk to at most 2073600 pixels keeping the aspect. For 4096 x 2160,
// sqrt(2073600 / 8847360) = 0.484 gives 1982.9 and 1045.7, which are truncated. The smallest side
// is 8.
TEST(FrameSizes, MemoryAndEchoSizesAreCappedAtFullHdArea) {
  struct Case {
    int width, height;
    double scale;
    Size2 expected;
  } cases[] = {
      {1920, 1080, 0.5, {960, 540}},  {3840, 2160, 1.0, {1920, 1080}},  // exactly at the cap
      {4096, 2160, 1.0, {1982, 1045}},                                  // shrunk, sides truncated
      {10, 10, 0.5, {8, 8}},          {0, 0, 1.0, {8, 8}},
      {1921, 1081, 0.5, {961, 541}},  // 960.5 rounds away from zero
  };
  for (const auto& c : cases) {
    Size2 memory = vyr::sizes::MemorySize(c.width, c.height, c.scale);
    EXPECT_EQ(memory, c.expected) << c.width << "x" << c.height << " gave " << memory.width << "x"
                                  << memory.height;
    // EchoSize gives the same results as MemorySize.
    EXPECT_EQ(vyr::sizes::EchoSize(c.width, c.height, c.scale), c.expected);
  }
}

// With scale 0.5, 3840 x 2160 becomes 1920 x 1080, twice the budget, so both sides shrink by
// sqrt(0.5) to 1357 x 763. A budget raised to 4096 gives sqrt(4096 / 921600) = 0.0667, so 85 x 48.
TEST(FrameSizes, PreSizeKeepsLinesThenFitsTheBudget) {
  // 1036800 is 1440 * 720.
  const double kDefaultBudget = 1036800.0;
  struct Case {
    const char* label;
    Size2 render;
    double budget;
    Size2 cells;
    Size2 expected;
  } cases[] = {
      {"1080 lines: scale rises to 2/3", {1920, 1080}, kDefaultBudget, {}, {1280, 720}},
      {"720 lines: full size", {1280, 720}, kDefaultBudget, {}, {1280, 720}},
      {"1440 lines: half", {2560, 1440}, kDefaultBudget, {}, {1280, 720}},
      {"2160 lines: 1920x1080 shrunk to the budget", {3840, 2160}, kDefaultBudget, {}, {1357, 763}},
      {"360 lines: full size", {640, 360}, kDefaultBudget, {}, {640, 360}},
      {"smallest render size", {16, 16}, kDefaultBudget, {}, {16, 16}},
      {"budget under 4096 counts as 4096", {1280, 720}, 100.0, {}, {85, 48}},
      {"zero budget counts as 4096", {1280, 720}, 0.0, {}, {85, 48}},
      {"cells replace every rule", {3840, 2160}, kDefaultBudget, {32, 18}, {32, 18}},
  };
  for (const auto& c : cases) {
    Size2 pre = vyr::sizes::PreSize(c.render, 0.5, c.budget, c.cells);
    EXPECT_EQ(pre, c.expected) << c.label << " gave " << pre.width << "x" << pre.height;
  }
}

}  // namespace
