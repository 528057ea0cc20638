#include "kit/ffglqs/FFGLHostClock.h"

#include <cmath>

#include "platform/platform.h"

namespace ffglqs {

namespace {
// Times grow without bound; a float keeps sub-millisecond steps only while small.
constexpr double kWrapPeriod = 4096.0;
constexpr float kLargestDemoStep = 0.25f;
}  // namespace

void HostUniformClock::Update(bool demoClock, double hostSeconds, int64_t wallNowNanoseconds) {
  ++frame_;
  if (demoClock) UpdateDemo(hostSeconds);
  else UpdateWall(wallNowNanoseconds);
}

void HostUniformClock::UpdateDemo(double hostSeconds) {
  float t;
  if (!std::isfinite(hostSeconds)) {
    // No usable host time is a gap like the others: the clock stands still for a frame.
    t = previousTime_;
    deltaTime_ = 0.0f;
  } else {
    t = float(std::fmod(hostSeconds, kWrapPeriod));  // keeps the sign, like C fmod
    const float d = t - previousTime_;
    // A jump back (wrap, seek) or NaN gives no step; a jump ahead at most a quarter second.
    deltaTime_ = d > kLargestDemoStep ? kLargestDemoStep : (d > 0.0f ? d : 0.0f);
  }
  previousTime_ = t;
  time_ = t;
}

void HostUniformClock::UpdateWall(int64_t wallNowNanoseconds) {
  // The difference in integer nanoseconds first; a double then keeps it to the nanosecond
  // for over a hundred days.
  const double elapsed = double(wallNowNanoseconds - startNanoseconds_) * 1e-9;
  deltaTime_ = float(elapsed - previousElapsed_);
  previousElapsed_ = elapsed;
  time_ = float(std::fmod(elapsed, kWrapPeriod));
}

bool DemoClockOn() {
  static const bool on = vyr::platform::GetEnvironmentVariable("FX_DEMO_CLOCK");
  return on;
}

}  // namespace ffglqs
