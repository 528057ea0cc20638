// The one-euro filter that steadies a track's crop, without GL.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "personkey/stage/one_euro_filter.h"

namespace vyr::test {
namespace {

using personkey::stage::OneEuroSettings;
using personkey::stage::OneEuroState;
using personkey::stage::OneEuroStep;

constexpr float kFrame = 1.0f / 30.0f;

TEST(StageOneEuroFilterTest, TheFirstValuePassesAndAConstantStays) {
  OneEuroState state;
  EXPECT_FLOAT_EQ(OneEuroStep(state, 0.7f, kFrame, 0.3f), 0.7f);
  for (int i = 0; i < 10; ++i) EXPECT_FLOAT_EQ(OneEuroStep(state, 0.7f, kFrame, 0.3f), 0.7f);
}

// Root mean square of frame-to-frame steps of the output for a still point with noise.
float StillJitter(const OneEuroSettings& settings, float noise) {
  std::mt19937 random(7);
  std::normal_distribution<float> jitter(0.0f, noise);
  OneEuroState state;
  float previous = OneEuroStep(state, 0.5f, kFrame, 0.3f, settings), sum = 0;
  for (int i = 0; i < 120; ++i) {
    const float value = OneEuroStep(state, 0.5f + jitter(random), kFrame, 0.3f, settings);
    sum += (value - previous) * (value - previous);
    previous = value;
  }
  return std::sqrt(sum / 120.0f);
}

TEST(StageOneEuroFilterTest, AStillPointsNoiseIsCalmed) {
  // Half a percent of a 0.3 body: a landmark model's frame-to-frame wobble.
  const float noise = 0.0015f;
  EXPECT_LT(StillJitter({}, noise), noise * 0.2f);
}

// How far the output trails a point moving at `speed` units a second, after a second.
float Lag(const OneEuroSettings& settings, float speed) {
  OneEuroState state;
  float value = 0;
  for (int i = 0; i <= 30; ++i) value = OneEuroStep(state, speed * float(i) * kFrame, kFrame, 0.3f, settings);
  return speed * 30.0f * kFrame - value;
}

TEST(StageOneEuroFilterTest, AMovingPointIsFollowedClosely) {
  // A dancer crossing a tenth of the frame's height a second.
  OneEuroSettings still;
  still.beta = 0.0f;
  EXPECT_LT(Lag({}, 0.1f), 0.01f);
  EXPECT_GT(Lag(still, 0.1f), 0.05f) << "without the speed term the crop would trail";
}

}  // namespace
}  // namespace vyr::test
