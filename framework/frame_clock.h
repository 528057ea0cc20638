#pragma once
// The framework's per-instance clocks, from the host's time and bar phase: the beat clock
// (`beatClock`, bars elapsed plus the fraction of the current bar) and the frame step (the
// clamped time step of the simulations). Plain C++; never reset while the instance lives,
// except that rebuilding the field targets restarts the frame step.
#include "kit/FFGLHostTime.h"

namespace vyr {

class FrameClock {
 public:
  // Once per frame, before the first pass that reads `beatClock`. A phase that falls by
  // more than half a bar counts as a new bar.
  float AdvanceBeat(float phase);
  float BeatClock() const { return beatClock_; }

  // Once per frame from the host time: the seconds since the previous step, clamped to
  // 1/240..1/15 s; 1/60 s on the first step, after a restart or when the time did not move
  // forward.
  float AdvanceStep(const ffgl::HostTime& now);
  // The latest step (1/60 s before the first); what passes before AdvanceStep use.
  float Step() const { return step_; }
  // The next step is a first step again (field targets rebuilt, or the instance cleaned).
  void RestartStep();

 private:
  float barCount_ = 0.0f;
  float lastPhase_ = 0.0f;
  float beatClock_ = 0.0f;
  double lastStepTime_ = -1.0;  // host time as sent; below 0: no step taken yet
  float step_ = 1.0f / 60.0f;
};

}  // namespace vyr
