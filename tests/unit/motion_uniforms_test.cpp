#include <gtest/gtest.h>

#include <cmath>

#include "framework/passes/motion_uniforms.h"

namespace vyr::passes {
namespace {

struct DecayCase {
  float motionDecay;
  float dt;
  double expected;
};

TEST(MotionUniformsTest, DecayIsTheSixtyFpsFactorRaisedToSixtyDt) {
  const DecayCase cases[] = {
      {0.92f, 1.0f / 60.0f, 0.92f},                        // one 60 fps frame
      {0.99f, 1.0f / 30.0f, double(0.99f) * double(0.99f)},  // 30 fps: squared
      {0.92f, 1.0f / 240.0f, std::pow(double(0.92f), 0.25)},
      {1.5f, 1.0f / 60.0f, 0.999},  // clamped below 1, so trails always fade
      {-0.2f, 1.0f / 60.0f, 0.0},
  };
  for (const DecayCase& c : cases) {
    // Computed in double, rounded once to float.
    EXPECT_FLOAT_EQ(MotionDecay(c.motionDecay, c.dt), float(c.expected)) << c.motionDecay << " at dt " << c.dt;
  }
}

TEST(MotionUniformsTest, RevealThresholdSpansFromFourteenToThreeHundredths) {
  EXPECT_FLOAT_EQ(RevealThreshold(0.0f), 0.14f);
  EXPECT_FLOAT_EQ(RevealThreshold(1.0f), 0.03f);
  EXPECT_FLOAT_EQ(RevealThreshold(0.6f), 0.074f);
}

}  // namespace
}  // namespace vyr::passes
