// The host-uniform clock (`time`, `deltaTime`, `frame`) with the wall clock and the host
// time passed in.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "kit/ffglqs/FFGLHostClock.h"

namespace {

using ffglqs::HostUniformClock;

constexpr int64_t kStart = 1'700'000'000'000'000'000;  // a wall clock in 2023, in ns
constexpr int64_t kSecond = 1'000'000'000;

TEST(ClockHostUniforms, FirstFrameIsOneAndItsStepIsTheTimeSinceConstruction) {
  HostUniformClock clock(kStart);
  clock.Update(false, 0.0, kStart + kSecond / 2);
  EXPECT_EQ(clock.Frame(), 1);
  EXPECT_FLOAT_EQ(clock.Time(), 0.5f);
  EXPECT_EQ(clock.DeltaTime(), clock.Time());
  clock.Update(false, 0.0, kStart + kSecond);
  EXPECT_EQ(clock.Frame(), 2);
  EXPECT_FLOAT_EQ(clock.Time(), 1.0f);
  EXPECT_FLOAT_EQ(clock.DeltaTime(), 0.5f);
}

TEST(ClockHostUniforms, WallClockSetBackGivesOneNegativeStep) {
  HostUniformClock clock(kStart);
  clock.Update(false, 0.0, kStart + 10 * kSecond);
  clock.Update(false, 0.0, kStart + 7 * kSecond);
  EXPECT_FLOAT_EQ(clock.Time(), 7.0f);
  EXPECT_FLOAT_EQ(clock.DeltaTime(), -3.0f);
  clock.Update(false, 0.0, kStart + 8 * kSecond);
  EXPECT_FLOAT_EQ(clock.DeltaTime(), 1.0f);
}

TEST(ClockHostUniforms, WallClockStepsStayExactInLongShows) {
  // 60 frames a second, `age` after the instance was made; `time` wraps as the demo clock's.
  constexpr int64_t kHour = 3600 * kSecond;
  const int64_t ages[] = {4 * kHour, 24 * kHour, 7 * 24 * kHour, 30 * 24 * kHour};
  for (int64_t age : ages) {
    HostUniformClock clock(kStart);
    double previousTime = 0.0;
    for (int i = 0; i <= 240; ++i) {
      const int64_t elapsed = age + i * kSecond / 60;
      clock.Update(false, 0.0, kStart + elapsed);
      const double expected = std::fmod(double(elapsed) / double(kSecond), 4096.0);
      // A float below 4096 holds time to half a millisecond.
      EXPECT_NEAR(clock.Time(), expected, 5e-4) << "age " << age / kHour << " h, frame " << i;
      if (i == 0) continue;
      EXPECT_NEAR(clock.DeltaTime(), 1.0 / 60.0, 1e-6) << "age " << age / kHour << " h, frame " << i;
      if (expected > previousTime) {
        EXPECT_GT(clock.Time(), previousTime) << "age " << age / kHour << " h";
      }
      previousTime = clock.Time();
    }
  }
}

TEST(ClockHostUniforms, WallClockTimeWrapsWithoutAStep) {
  HostUniformClock clock(kStart);
  clock.Update(false, 0.0, kStart + 4095 * kSecond + kSecond / 2);
  clock.Update(false, 0.0, kStart + 4096 * kSecond + kSecond / 4);
  EXPECT_NEAR(clock.Time(), 0.25f, 1e-6f);
  EXPECT_NEAR(clock.DeltaTime(), 0.75f, 1e-6f);
}

TEST(ClockHostUniforms, DemoClockFollowsTheHostTime) {
  struct Case {
    double previousHost;  // sent on the frame before; NAN: no frame before
    double host;
    float time;
    float deltaTime;
  };
  const Case cases[] = {
      {NAN, 4096.0 + 904.5, 904.5f, 0.25f},           // kept below 4096 s
      {4096.0 - 0.1, 4096.0 + 0.1, 0.1f, 0.0f},       // the wrap is no step back in time
      {10.0, 12.0, 12.0f, 0.25f},                     // a jump ahead is at most a quarter second
      {10.0, 10.1, 10.1f, 0.1f},                      // an ordinary step
      {NAN, -3.25, -3.25f, 0.0f},                     // a negative host time keeps its sign
      {NAN, -4096.0 - 1.5, -1.5f, 0.0f},
      {10.0, 10.0, 10.0f, 0.0f},
      {10.0, NAN, 10.0f, 0.0f},                       // no number: the clock stands still
      {10.0, INFINITY, 10.0f, 0.0f},
      {10.0, -INFINITY, 10.0f, 0.0f},
      {NAN, NAN, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    HostUniformClock clock(kStart);
    if (!std::isnan(c.previousHost)) clock.Update(true, c.previousHost, 0);
    clock.Update(true, c.host, 0);
    EXPECT_NEAR(clock.Time(), c.time, 1e-3f) << "host " << c.host;  // float of a value near 4096
    EXPECT_NEAR(clock.DeltaTime(), c.deltaTime, 1e-3f) << "host " << c.previousHost << " -> " << c.host;
  }
}

TEST(ClockHostUniforms, DemoClockResumesAfterAHostTimeThatIsNoNumber) {
  HostUniformClock clock(kStart);
  clock.Update(true, 10.0, 0);
  clock.Update(true, NAN, 0);
  clock.Update(true, 10.1, 0);
  EXPECT_NEAR(clock.Time(), 10.1f, 1e-4f);
  EXPECT_NEAR(clock.DeltaTime(), 0.1f, 1e-4f);
}

TEST(ClockHostUniforms, DemoClockWithoutHostTimeStandsStill) {
  HostUniformClock clock(kStart);
  for (int i = 1; i <= 5; ++i) {
    clock.Update(true, 0.0, kStart + i * kSecond);
    EXPECT_EQ(clock.Time(), 0.0f);
    EXPECT_EQ(clock.DeltaTime(), 0.0f);
    EXPECT_EQ(clock.Frame(), i);
  }
}

TEST(ClockHostUniforms, DemoClockSwitchIsReadOncePerProcess) {
  const bool first = ffglqs::DemoClockOn();
  if (first) {
    unsetenv("FX_DEMO_CLOCK");
  } else {
    setenv("FX_DEMO_CLOCK", "", 1);
  }
  EXPECT_EQ(ffglqs::DemoClockOn(), first);
  if (first) {
    setenv("FX_DEMO_CLOCK", "1", 1);
  } else {
    unsetenv("FX_DEMO_CLOCK");
  }
}

}  // namespace
