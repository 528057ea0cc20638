// The framework's beat clock and frame step, from injected host phases and times.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "framework/frame_clock.h"

namespace {

using vyr::FrameClock;

TEST(ClockBeat, FollowsThePhaseAndCountsWrappedBars) {
  struct Case {
    std::vector<float> phases;
    std::vector<float> beatClocks;
  };
  const Case cases[] = {
      {{0, 0, 0}, {0, 0, 0}},  // a host that sends no beat info
      {{0.2f, 0.6f, 0.95f, 0.05f, 0.4f}, {0.2f, 0.6f, 0.95f, 1.05f, 1.4f}},
      {{0.7f, 0.3f}, {0.7f, 0.3f}},              // less than half a bar back: same bar
      {{0.8f, 0.2f}, {0.8f, 1.2f}},              // more than half a bar back: a new bar
      {{0.9f, 0.1f, 0.9f, 0.1f}, {0.9f, 1.1f, 1.9f, 2.1f}},
  };
  for (const Case& c : cases) {
    FrameClock clock;
    for (size_t i = 0; i < c.phases.size(); ++i) {
      EXPECT_NEAR(clock.AdvanceBeat(c.phases[i]), c.beatClocks[i], 1e-6f) << "frame " << i;
      EXPECT_NEAR(clock.BeatClock(), c.beatClocks[i], 1e-6f);
    }
  }
}

TEST(ClockFrameStep, IsTheClampedHostTimeStep) {
  struct Case {
    double first;
    double second;
    float step;
  };
  const Case cases[] = {
      {1.0, 1.05, 0.05f},
      {1.0, 1.1, 1.0f / 15.0f},
      {1.0, 1.0, 1.0f / 60.0f},     // repeated time
      {1.0, 1.002, 1.0f / 240.0f},
      {1.0, 0.5, 1.0f / 60.0f},     // time went back
      {1.0, NAN, 1.0f / 60.0f},
      {0.0, 0.02, 0.02f},           // a step from host time 0 is a real step
  };
  for (const Case& c : cases) {
    FrameClock clock;
    EXPECT_FLOAT_EQ(clock.AdvanceStep(c.first), 1.0f / 60.0f) << "the first step";
    EXPECT_NEAR(clock.AdvanceStep(c.second), c.step, 1e-6f) << c.first << " -> " << c.second;
    EXPECT_NEAR(clock.Step(), c.step, 1e-6f);
  }
}

TEST(ClockFrameStep, HostWithoutTimeStepsBySixtiethsForever) {
  FrameClock clock;
  EXPECT_FLOAT_EQ(clock.Step(), 1.0f / 60.0f);  // what passes before the first step see
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(clock.AdvanceStep(0.0), 1.0f / 60.0f);
}

TEST(ClockFrameStep, RestartMakesTheNextStepAFirstStep) {
  FrameClock clock;
  clock.AdvanceStep(1.0);
  EXPECT_FLOAT_EQ(clock.AdvanceStep(1.04), 0.04f);
  clock.RestartStep();
  EXPECT_FLOAT_EQ(clock.Step(), 1.0f / 60.0f);
  EXPECT_FLOAT_EQ(clock.AdvanceStep(1.08), 1.0f / 60.0f);
  EXPECT_NEAR(clock.AdvanceStep(1.11), 0.03f, 1e-6f);
}

TEST(ClockFrameStep, MillisecondsStoredBeforeTheUnitWasKnownStepInSeconds) {
  FrameClock clock;
  EXPECT_FLOAT_EQ(clock.AdvanceStep(ffgl::HostTime(57945.2, 1.0)), 1.0f / 60.0f);
  EXPECT_NEAR(clock.AdvanceStep(ffgl::HostTime(58008.0, 1000.0)), 0.0628f, 1e-6f);
  EXPECT_NEAR(clock.AdvanceStep(ffgl::HostTime(58101.1, 1000.0)), 1.0f / 15.0f, 1e-6f);
}

TEST(ClockFrameStep, NegativeHostTimesCountAsNoStepTaken) {
  FrameClock clock;
  clock.AdvanceStep(-2.0);
  EXPECT_FLOAT_EQ(clock.AdvanceStep(-1.95), 1.0f / 60.0f);
}

}  // namespace
