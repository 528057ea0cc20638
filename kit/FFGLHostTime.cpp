#include "kit/FFGLHostTime.h"

#include <algorithm>
#include <cmath>

namespace ffgl {

namespace {

// A median step this short is a frame rate of at least 2 per second in seconds; in
// milliseconds it would be 2000 frames per second.
constexpr double kSurelySeconds = 0.5;
// From this many steps the median no longer follows one stall or jump: it decides alone.
constexpr int kStepsForMedian = 3;
// Above one, the median step is more than any frame interval in seconds.
constexpr double kMillisecondsAbove = 1.0;
// Fewer steps decide milliseconds only at 1 to 166 frames per second in milliseconds: read
// as seconds, a gap of 6 s or more between the first frames. Shorter gaps (a slow first
// frame, a stall of a few seconds) wait for more steps.
constexpr double kLoneMillisecondsFrom = 6.0;
constexpr double kLoneMillisecondsTo = 1000.0;

}  // namespace

bool HostTimeUnitDetector::Observe(double sent) {
  if (unit_ != HostTimeUnit::kUnknown || !std::isfinite(sent)) return false;
  const double step = sent - last_;
  const bool stepped = hasLast_ && step > 0.0 && std::isfinite(step);
  hasLast_ = true;
  last_ = sent;
  if (!stepped) return false;  // a pause or a step back says nothing about the unit
  steps_[nextStep_] = step;
  nextStep_ = (nextStep_ + 1) % kKeptSteps;
  stepCount_ = std::min(stepCount_ + 1, kKeptSteps);
  unit_ = Decide();
  return unit_ != HostTimeUnit::kUnknown;
}

HostTimeUnit HostTimeUnitDetector::Decide() const {
  // Insertion sort: at most five steps (std::sort trips a false array-bounds warning here).
  double sorted[kKeptSteps];
  for (int i = 0; i < stepCount_; ++i) {
    int j = i;
    for (; j > 0 && sorted[j - 1] > steps_[i]; --j) sorted[j] = sorted[j - 1];
    sorted[j] = steps_[i];
  }
  const int middle = stepCount_ / 2;
  const double median = stepCount_ % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2.0;
  if (median <= kSurelySeconds) return HostTimeUnit::kSeconds;
  if (stepCount_ >= kStepsForMedian) {
    return median > kMillisecondsAbove ? HostTimeUnit::kMilliseconds : HostTimeUnit::kSeconds;
  }
  if (median >= kLoneMillisecondsFrom && median <= kLoneMillisecondsTo) return HostTimeUnit::kMilliseconds;
  return HostTimeUnit::kUnknown;
}

}  // namespace ffgl
