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
