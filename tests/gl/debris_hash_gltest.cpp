// The debris hash on the GPU keeps changing from frame to frame and spreads evenly, also
// when the seed has grown into the thousands and the debris clock is near its wrap.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "framework/debris/debris_clock.h"
#include "tests/gl/debris_hash_runner.h"
#include "tests/support/gl_test.h"

namespace vyr::test {
namespace {

class DebrisHashGLTest : public GLTest {
 protected:
  GlslRunner runner_;
};

// Largest relative miss of any of ten equal bins.
double WorstBin(const std::vector<float>& values) {
  int bins[10] = {};
  for (float v : values) {
    EXPECT_TRUE(v >= 0.0f && v < 1.0f) << v;
    ++bins[std::clamp(int(v * 10.0f), 0, 9)];
  }
  const double expected = double(values.size()) / 10.0;
  double worst = 0;
  for (int b : bins) worst = std::max(worst, std::fabs(double(b) - expected) / expected);
  return worst;
}

TEST_F(DebrisHashGLTest, SpawnDrawsVaryOverFramesAndSpreadEvenlyAtEverySeedAge) {
  for (uint64_t start : {10u, 1000u, 9000u}) {
    // The spawn draw of slot 40 over 600 frames, and of every slot over those frames.
    std::vector<std::pair<float, float>> slot40, all;
    for (uint64_t counter = start; counter < start + 600; ++counter) {
      const float seed = debris::DebrisClock::SeedAt(counter);
      slot40.push_back({40.0f, seed});
      for (int i = 0; i < 96; ++i) all.push_back({float(i), seed});
    }
    const std::vector<float> draws = GpuHash(runner_, slot40);
    ASSERT_EQ(draws.size(), 600u);
    const size_t distinct = std::set<float>(draws.begin(), draws.end()).size();
    // About 570 of 600 in single precision; the unreduced product gives 4 near 9000.
    EXPECT_GT(distinct, 500u) << "from counter " << start;
    EXPECT_GT(*std::min_element(draws.begin(), draws.end()), 0.0f);
    EXPECT_LT(*std::min_element(draws.begin(), draws.end()), 0.02f) << "from counter " << start;
    // 57,600 draws: a bin's standard error is 1.2 %.
    EXPECT_LT(WorstBin(GpuHash(runner_, all)), 0.06) << "from counter " << start;
  }
}

TEST_F(DebrisHashGLTest, BlinkDrawsNearFourThousandSecondsStillVary) {
  // The pixel blocks' blink h21(i, floor(ptime * 15)) over 40 s from 4000 s.
  std::vector<std::pair<float, float>> draws;
  std::set<float> slots;
  for (int step = 0; step < 600; ++step) {
    const float slot = std::floor((4000.0f + float(step) / 15.0f) * 15.0f);
    slots.insert(slot);
    for (int i = 0; i < 96; ++i) draws.push_back({float(i), slot});
  }
  const std::vector<float> values = GpuHash(runner_, draws);
  ASSERT_EQ(values.size(), draws.size());
  int blinks = 0;
  for (int i = 0; i < 96; ++i) {
    std::set<float> own;
    for (size_t k = size_t(i); k < values.size(); k += 96) own.insert(values[k]);
    // 490 to 530 of 600 in single precision.
    EXPECT_GT(own.size(), slots.size() * 3 / 4) << "piece " << i;
  }
  for (float v : values) blinks += v < 0.18f ? 1 : 0;
  EXPECT_NEAR(double(blinks) / double(values.size()), 0.18, 0.02);
  EXPECT_LT(WorstBin(values), 0.06);
}

}  // namespace
}  // namespace vyr::test
