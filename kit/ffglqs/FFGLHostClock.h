#pragma once
// The clock behind the host uniforms `time`, `deltaTime` and `frame`, advanced once at the
// start of every frame call. Normally `time` is the wall-clock seconds since the instance
// was constructed; with the demo clock (FX_DEMO_CLOCK set) it follows the host time instead,
// so recorded frames can be reproduced. Either way `time` wraps at 4096 s, where a float
// still holds it to half a millisecond; the wall clock's elapsed time and step are kept in
// double, so installations that run for weeks step as smoothly as on their first day.
// Plain C++: the caller passes the clocks in.
#include <cstdint>

namespace ffglqs {

class HostUniformClock {
 public:
  explicit HostUniformClock(int64_t startNanoseconds) : startNanoseconds_(startNanoseconds) {}

  // demoClock: derive time from hostSeconds (kept below 4096 s, steps clamped to 0..0.25 s);
  // otherwise from wallNowNanoseconds, the step unclamped (a clock set back gives a
  // negative step).
  void Update(bool demoClock, double hostSeconds, int64_t wallNowNanoseconds);

  float Time() const { return time_; }
  float DeltaTime() const { return deltaTime_; }
  int Frame() const { return frame_; }

 private:
  void UpdateDemo(double hostSeconds);
  void UpdateWall(int64_t wallNowNanoseconds);

  int64_t startNanoseconds_;
  double previousElapsed_ = 0.0;  // wall-clock seconds since construction, unwrapped
  float time_ = 0.0f;
  float deltaTime_ = 0.0f;
  float previousTime_ = 0.0f;
  int frame_ = 0;
};

// Whether FX_DEMO_CLOCK exists (any value). Read once per process, on the first call; the
// answer then stays for the life of the process.
bool DemoClockOn();

}  // namespace ffglqs
