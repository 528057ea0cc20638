#include "framework/frame_clock.h"

#include <algorithm>

namespace vyr {

namespace {
constexpr float kDefaultStep = 1.0f / 60.0f;
constexpr float kShortestStep = 1.0f / 240.0f;
constexpr float kLongestStep = 1.0f / 15.0f;
}  // namespace

float FrameClock::AdvanceBeat(float phase) {
  if (phase < lastPhase_ - 0.5f) barCount_ += 1.0f;
  lastPhase_ = phase;
  beatClock_ = barCount_ + phase;
  return beatClock_;
}

float FrameClock::AdvanceStep(const ffgl::HostTime& now) {
  // "Not before now" is written as a negated "before", so a NaN time takes the default too.
  if (lastStepTime_ < 0.0 || !(lastStepTime_ < now.value)) {
    step_ = kDefaultStep;
  } else {
    step_ = std::clamp(float(now.SecondsSince(lastStepTime_)), kShortestStep, kLongestStep);
  }
  lastStepTime_ = now.value;
  return step_;
}

void FrameClock::RestartStep() {
  lastStepTime_ = -1.0;
  step_ = kDefaultStep;
}

}  // namespace vyr
