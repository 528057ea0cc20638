/*
 * Checks the host's checks and conversions for float RGBA frames. CheckPluginOutput returns
 * nothing for finite, premultiplied data. Otherwise it returns one line per kind of fault, each
 * giving a count and the first offending pixel with its four values, and non-finite values are
 * reported before colour above alpha. ToRGBA8 and ToStraightRGBA8 turn frames into bytes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "host/core/output_check.h"

namespace vyr::test {
namespace {

using vyr::host::CheckPluginOutput;

TEST(HostOutputCheckTest, PremultipliedFiniteFramesPass) {
  const std::vector<float> frame = {0.0f, 0.0f, 0.0f, 0.0f, 0.5f, 0.25f, 0.5f, 0.5f, 1.0f, 1.0f, 1.0f, 1.0f,
                                    // within the half-float rounding allowance
                                    0.5005f, 0.2f, 0.1f, 0.5f};
  // A 2x2 frame whose last pixel's red exceeds alpha by 0.0005, which is inside the allowance.
  EXPECT_TRUE(CheckPluginOutput(frame, 2, 2).empty());
}

TEST(HostOutputCheckTest, ColourAboveAlphaAndNonFiniteValuesAreCountedWithTheFirstPlace) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const std::vector<float> frame = {0.2f, 0.0f, 0.0f, 0.1f,  0.0f, 0.0f, 0.0f, 0.0f,
                                    nan,  0.0f, 0.0f, 1.0f,  0.0f, 0.0f, 0.7f, 0.6f,
                                    0.0f, 0.0f, 0.0f, inf,   0.0f, 0.0f, 0.0f, 0.0f};
  // The frame is 2 wide and 3 tall, and places are (x, y), so float 8 is pixel 2 at (0, 1). The
  // colour faults are pixel 0 (0.2 > 0.1) and pixel 3 (0.7 > 0.6).
  const auto lines = CheckPluginOutput(frame, 2, 3);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "2 pixels not finite, first at (0, 1): nan 0 0 1");
  EXPECT_EQ(lines[1], "2 pixels with colour above alpha, first at (0, 0): 0.2 0 0 0.1");
}

TEST(HostOutputCheckTest, ConversionsClampRoundAndUnpremultiply) {
  const std::vector<float> frame = {0.5f, 0.25f, 2.0f, 0.5f, -1.0f, std::nanf(""), 0.0f, 0.0f};
  // Worked: 0.5*255 = 127.5 rounds to 128 and 0.25 gives 64, while 2.0 clamps to 255 and -1 and
  // NaN become 0. Straight output first divides by alpha, so 0.5/0.5 gives 255 and 0.25/0.5 gives
  // 128; zero alpha leaves the colour at 0.
  EXPECT_EQ(vyr::host::ToRGBA8(frame), (std::vector<uint8_t>{128, 64, 255, 128, 0, 0, 0, 0}));
  EXPECT_EQ(vyr::host::ToStraightRGBA8(frame), (std::vector<uint8_t>{255, 128, 255, 128, 0, 0, 0, 0}));
}

}  // namespace
}  // namespace vyr::test
