#include "kit/ffglqs/FFGLHostClock.h"

#include <cmath>

#include "platform/platform.h"

namespace ffglqs {

namespace {
// Host times grow without bound; a float keeps sub-millisecond steps only while small.
constexpr double kDemoClockPeriod = 4096.0;
constexpr float kLargestDemoStep = 0.25f;
}  // namespace

void HostUniformClock::Update(bool demoClock, double hostSeconds, int64_t wallNowNanoseconds) {
  ++frame_;
  float t;
  if (demoClock && !std::isfinite(hostSeconds)) {
    // No usable host time is a gap like the others: the clock stands still for a frame.
    t = previousTime_;
    deltaTime_ = 0.0f;
  } else if (demoClock) {
    t = float(std::fmod(hostSeconds, kDemoClockPeriod));  // keeps the sign, like C fmod
    const float d = t - previousTime_;
    // A jump back (wrap, seek) or NaN gives no step; a jump ahead at most a quarter second.
    deltaTime_ = d > kLargestDemoStep ? kLargestDemoStep : (d > 0.0f ? d : 0.0f);
  } else {
    t = float(wallNowNanoseconds - startNanoseconds_) / 1e6f / 1000.0f;
    deltaTime_ = t - previousTime_;
  }
  previousTime_ = t;
  time_ = t;
}

bool DemoClockOn() {
  static const bool on = vyr::platform::GetEnvironmentVariable("FX_DEMO_CLOCK");
  return on;
}

}  // namespace ffglqs
