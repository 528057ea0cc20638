// Working out whether a host sends its time in seconds or milliseconds, from the times it
// sends, and reading stored host times in the unit decided later.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kit/FFGLHostTime.h"

namespace {

using ffgl::HostTime;
using ffgl::HostTimeUnit;
using ffgl::HostTimeUnitDetector;

// Frame i of a host at `fps` frames per second, counting in `unitsPerSecond`.
std::vector<double> Frames(double start, double fps, int count, double unitsPerSecond) {
  std::vector<double> times;
  for (int i = 0; i < count; ++i) times.push_back((start + i / fps) * unitsPerSecond);
  return times;
}

std::vector<double> Then(std::vector<double> first, const std::vector<double>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

TEST(KitHostTimeUnit, IsDecidedFromTheStepsBetweenTheHostsTimes) {
  struct Case {
    const char* what;
    std::vector<double> sent;
    HostTimeUnit unit;
    int decidedAt;  // index of the value that decided; -1: never
  };
  const Case cases[] = {
      {"seconds at 30 fps", Frames(10.0, 30.0, 6, 1.0), HostTimeUnit::kSeconds, 1},
      {"seconds at 60 fps", Frames(10.0, 60.0, 6, 1.0), HostTimeUnit::kSeconds, 1},
      {"seconds at 144 fps", Frames(10.0, 144.0, 6, 1.0), HostTimeUnit::kSeconds, 1},
      {"milliseconds at 30 fps", Frames(57.9452, 30.0, 6, 1000.0), HostTimeUnit::kMilliseconds, 1},
      {"milliseconds at 60 fps", Frames(57.9452, 60.0, 6, 1000.0), HostTimeUnit::kMilliseconds, 1},
      {"milliseconds at 144 fps", Frames(57.9452, 144.0, 6, 1000.0), HostTimeUnit::kMilliseconds, 1},
      {"a host log in milliseconds", {57945.2, 58008.0, 58101.1}, HostTimeUnit::kMilliseconds, 1},
      {"milliseconds from 0", Frames(0.0, 30.0, 3, 1000.0), HostTimeUnit::kMilliseconds, 1},
      // Offline: the times advance by the frame interval however slowly frames come.
      {"seconds rendered offline at 24 fps", Frames(0.0, 24.0, 4, 1.0), HostTimeUnit::kSeconds, 1},
      {"milliseconds at 240 fps: a lone step is too short to tell", Frames(1.0, 240.0, 6, 1000.0),
       HostTimeUnit::kMilliseconds, 3},
      {"milliseconds, a frame every 2 s: wait for the median", Frames(0.0, 0.5, 5, 1000.0),
       HostTimeUnit::kMilliseconds, 3},
      {"seconds after a slow first frame", Then({1.0}, Frames(2.2, 60.0, 4, 1.0)), HostTimeUnit::kSeconds, 3},
      {"seconds after a 5 s stall at the start", Then({1.0}, Frames(6.0, 30.0, 4, 1.0)), HostTimeUnit::kSeconds, 3},
      {"seconds, paused at first", Then({5.0, 5.0, 5.0}, Frames(5.0, 30.0, 3, 1.0)), HostTimeUnit::kSeconds, 4},
      {"milliseconds, scrubbed back at first", {9000.0, 4000.0, 4033.3}, HostTimeUnit::kMilliseconds, 2},
      {"seconds with values that are no times", {1.0, NAN, INFINITY, -INFINITY, 1.0333}, HostTimeUnit::kSeconds, 4},
      {"a host that never sends a time", {}, HostTimeUnit::kUnknown, -1},
      {"a host that sends 0 every frame", {0.0, 0.0, 0.0, 0.0}, HostTimeUnit::kUnknown, -1},
  };
  for (const Case& c : cases) {
    HostTimeUnitDetector detector;
    int decidedAt = -1;
    for (size_t i = 0; i < c.sent.size(); ++i) {
      if (detector.Observe(c.sent[i])) {
        EXPECT_EQ(decidedAt, -1) << c.what << ": decided twice";
        decidedAt = int(i);
      }
    }
    EXPECT_EQ(detector.Unit(), c.unit) << c.what;
    EXPECT_EQ(decidedAt, c.decidedAt) << c.what;
    EXPECT_EQ(detector.UnitsPerSecond(), c.unit == HostTimeUnit::kMilliseconds ? 1000.0 : 1.0) << c.what;

    // Whatever the host does with its time afterwards, in either unit, the unit stays.
    if (c.unit == HostTimeUnit::kUnknown) continue;
    const double last = c.sent.back();
    const double after[] = {last,         last,          last - 2.0,   last - 2000.0, last + 5.0,
                            last + 5000.0, last + 1.0e6, last + 1.0e-4, last + 1.0e-3, NAN};
    for (double sent : after) {
      EXPECT_FALSE(detector.Observe(sent)) << c.what << ", then " << sent;
      EXPECT_EQ(detector.Unit(), c.unit) << c.what << ", then " << sent;
    }
  }
}

// Times that step by `step` each, from `start`.
std::vector<double> Steps(double start, const std::vector<double>& steps) {
  std::vector<double> times = {start};
  for (double step : steps) times.push_back(times.back() + step);
  return times;
}

// A milliseconds host that sends its time twice in each frame, the second 0.02 ms later.
std::vector<double> TwoCallsPerFrame(double startMs, int frames) {
  std::vector<double> times;
  for (int i = 0; i < frames; ++i) {
    times.push_back(startMs + i * 1000.0 / 60.0);
    times.push_back(startMs + i * 1000.0 / 60.0 + 0.02);
  }
  return times;
}

TEST(KitHostTimeUnit, ADecisionTheFollowingFramesContradictIsCorrected) {
  struct Case {
    const char* what;
    std::vector<double> sent;
    HostTimeUnit unit;  // after the whole sequence
  };
  const Case cases[] = {
      {"seconds: a stale 0, then the clock at 300 s", Then({0.0}, Frames(300.0, 60.0, 12, 1.0)), HostTimeUnit::kSeconds},
      {"seconds: a stale 0, then the clock at 1234.5 s", Then({0.0}, Frames(1234.5, 60.0, 12, 1.0)),
       HostTimeUnit::kSeconds},
      {"seconds: set up on a paused clip, then a jump of a minute", Then({5.0, 5.0, 5.0}, Frames(65.0, 30.0, 12, 1.0)),
       HostTimeUnit::kSeconds},
      {"seconds: one long step, then normal ones", Then({0.0}, Frames(1900.0, 60.0, 12, 1.0)), HostTimeUnit::kSeconds},
      {"seconds: scrubbed fast at first, then played",
       Then(Steps(40.0, {1.3, 2.4, 1.8, 3.1, 2.2, 1.6}), Frames(60.0, 60.0, 12, 1.0)), HostTimeUnit::kSeconds},
      {"seconds: rendered under 1 fps at first, then live",
       Then(Steps(0.0, {1.5, 1.5, 1.5, 1.5}), Frames(10.0, 30.0, 12, 1.0)), HostTimeUnit::kSeconds},
      {"milliseconds: paused with sub-millisecond wobble, then played",
       Then(Steps(60000.0, {0.3, -0.2, 0.4, -0.1, 0.2}), Frames(60.6, 60.0, 12, 1000.0)), HostTimeUnit::kMilliseconds},
      {"milliseconds: two set-time calls in each frame", TwoCallsPerFrame(5000.0, 12), HostTimeUnit::kMilliseconds},
      {"seconds at 240 fps", Frames(3.0, 240.0, 20, 1.0), HostTimeUnit::kSeconds},
      {"milliseconds at 240 fps", Frames(3.0, 240.0, 20, 1000.0), HostTimeUnit::kMilliseconds},
      {"seconds from 10,000 s", Frames(10000.0, 60.0, 20, 1.0), HostTimeUnit::kSeconds},
      {"milliseconds from 10,000 s", Frames(10000.0, 60.0, 20, 1000.0), HostTimeUnit::kMilliseconds},
      {"seconds from 10,000 s after a stale 0", Then({0.0}, Frames(10000.0, 60.0, 20, 1.0)), HostTimeUnit::kSeconds},
  };
  for (const Case& c : cases) {
    HostTimeUnitDetector detector;
    for (double sent : c.sent) detector.Observe(sent);
    EXPECT_EQ(detector.Unit(), c.unit) << c.what;
  }
}

TEST(KitHostTimeUnit, AHostDecidedRightStaysDecidedThroughScrubsAndPauses) {
  // Each host plays, then does one thing a host does with its clock, then plays on.
  struct Host {
    const char* what;
    double unitsPerSecond;
    HostTimeUnit unit;
  };
  const Host hosts[] = {{"seconds", 1.0, HostTimeUnit::kSeconds}, {"milliseconds", 1000.0, HostTimeUnit::kMilliseconds}};
  for (const Host& host : hosts) {
    const double u = host.unitsPerSecond;
    const std::vector<std::vector<double>> interludes = {
        Frames(500.0, 60.0, 3, u),                           // a seek ahead
        Frames(2.0, 60.0, 3, u),                             // a seek back
        {80.0 * u, 80.0 * u, 80.0 * u, 80.0 * u, 80.0 * u},  // a pause
        Steps(90.0 * u, {7.0 * u, 12.0 * u, 4.0 * u}),       // a scrub of irregular steps
        TwoCallsPerFrame(100.0 * u, 4),
    };
    for (const std::vector<double>& interlude : interludes) {
      HostTimeUnitDetector detector;
      for (double sent : Frames(10.0, 60.0, 10, u)) detector.Observe(sent);
      ASSERT_EQ(detector.Unit(), host.unit) << host.what;
      for (double sent : interlude) EXPECT_FALSE(detector.Observe(sent)) << host.what << ", then " << sent;
      for (double sent : Frames(interlude.back() / u + 1.0, 60.0, 10, u))
        EXPECT_FALSE(detector.Observe(sent)) << host.what << ", then " << sent;
      EXPECT_EQ(detector.Unit(), host.unit) << host.what;
    }
  }
}

TEST(KitHostTime, StoredTimesReadInTheUnitDecidedLater) {
  // A host that sends seconds: exactly the plain differences the time had before.
  const HostTime seconds(58.008);
  EXPECT_EQ(seconds.Seconds(), 58.008);
  EXPECT_EQ(seconds.SecondsSince(57.9452), 58.008 - 57.9452);
  // A milliseconds host whose first time was stored before its unit was known.
  const HostTime milliseconds(58008.0, 1000.0);
  EXPECT_DOUBLE_EQ(milliseconds.Seconds(), 58.008);
  EXPECT_DOUBLE_EQ(milliseconds.SecondsSince(57945.2), 58.008 - 57.9452);
}

}  // namespace
