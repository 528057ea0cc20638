#include "kit/FFGLHostTime.h"

#include <algorithm>
#include <cmath>

namespace ffgl {

namespace {

// Steps that look like frames, in the units sent. In seconds: 500 down to 2 frames per
// second. In milliseconds: 333 down to 4 frames per second; a decision from the median of
// several steps also takes slower ones, down to 0.4 per second. The ranges do not meet, so
// no single step looks like a frame in both units.
constexpr double kSecondsFrameFrom = 0.002;
constexpr double kSecondsFrameTo = 0.5;
constexpr double kMillisecondsFrameFrom = 3.0;
constexpr double kMillisecondsFrameTo = 250.0;
constexpr double kMillisecondsMedianTo = 2500.0;
// From this many steps the median no longer follows one stall or jump: it decides alone.
constexpr int kStepsForMedian = 3;
constexpr int kMedianSteps = 5;
// A median step up to one is a frame rate of at least one per second in seconds.
constexpr double kSecondsMedianTo = 1.0;
// Fewer steps decide milliseconds only from 6 ms (166 frames per second): shorter steps of
// a seconds host are slow first frames or a stall, which wait for more steps.
constexpr double kLoneMillisecondsFrom = 6.0;
// A step this much shorter than the one before is a second set-time call within a frame.
constexpr double kSameFrameFraction = 1.0 / 50.0;
// A correction needs this many frame steps of the other unit, no further apart than this
// ratio (one frame rate, with jitter): a seek or a hand-dragged scrub is not that regular.
constexpr int kContradictingSteps = 4;
constexpr double kRegularRatio = 2.0;

bool Within(double step, double from, double to) { return step >= from && step <= to; }

bool LooksLikeFrame(double step, HostTimeUnit unit) {
  return unit == HostTimeUnit::kSeconds ? Within(step, kSecondsFrameFrom, kSecondsFrameTo)
                                        : Within(step, kMillisecondsFrameFrom, kMillisecondsFrameTo);
}

HostTimeUnit Other(HostTimeUnit unit) {
  return unit == HostTimeUnit::kSeconds ? HostTimeUnit::kMilliseconds : HostTimeUnit::kSeconds;
}

double Median(double* steps, int count) {
  // Insertion sort: a handful of steps (std::sort trips a false array-bounds warning here).
  for (int i = 1; i < count; ++i) {
    const double step = steps[i];
    int j = i;
    for (; j > 0 && steps[j - 1] > step; --j) steps[j] = steps[j - 1];
    steps[j] = step;
  }
  const int middle = count / 2;
  return count % 2 ? steps[middle] : (steps[middle - 1] + steps[middle]) / 2.0;
}

}  // namespace

bool HostTimeUnitDetector::Observe(double sent) {
  if (!std::isfinite(sent)) return false;
  const double step = sent - last_;
  const bool stepped = hasLast_ && step > 0.0 && std::isfinite(step);
  hasLast_ = true;
  last_ = sent;
  if (!stepped) return false;  // a pause or a step back says nothing about the unit
  const bool sameFrame = step < lastStep_ * kSameFrameFraction;
  lastStep_ = step;
  // Only corrections skip second calls within a frame: decisions are taken as they were.
  if (sameFrame && unit_ != HostTimeUnit::kUnknown) return false;
  steps_[nextStep_] = step;
  nextStep_ = (nextStep_ + 1) % kKeptSteps;
  stepCount_ = std::min(stepCount_ + 1, kKeptSteps);
  if (unit_ == HostTimeUnit::kUnknown) {
    unit_ = Decide();
    return unit_ != HostTimeUnit::kUnknown;
  }
  if (!Contradicted()) return false;
  unit_ = Other(unit_);
  stepCount_ = 0;  // the new unit is judged on steps that come after it
  return true;
}

int HostTimeUnitDetector::RecentSteps(int count, double* steps) const {
  count = std::min(count, stepCount_);
  for (int i = 0; i < count; ++i) steps[i] = steps_[(nextStep_ - count + i + kKeptSteps) % kKeptSteps];
  return count;
}

HostTimeUnit HostTimeUnitDetector::Decide() const {
  double steps[kKeptSteps];
  const int count = RecentSteps(kMedianSteps, steps);
  if (count >= kStepsForMedian) {
    const double median = Median(steps, count);
    if (Within(median, kSecondsFrameFrom, kSecondsMedianTo)) return HostTimeUnit::kSeconds;
    if (Within(median, kMillisecondsFrameFrom, kMillisecondsMedianTo)) return HostTimeUnit::kMilliseconds;
    return HostTimeUnit::kUnknown;
  }
  // One or two steps decide only when each of them looks like a frame in the same unit.
  const auto all = [&](double from, double to) {
    return std::all_of(steps, steps + count, [&](double step) { return Within(step, from, to); });
  };
  if (all(kSecondsFrameFrom, kSecondsFrameTo)) return HostTimeUnit::kSeconds;
  if (all(kLoneMillisecondsFrom, kMillisecondsFrameTo)) return HostTimeUnit::kMilliseconds;
  return HostTimeUnit::kUnknown;
}

bool HostTimeUnitDetector::Contradicted() const {
  if (!LooksLikeFrame(lastStep_, Other(unit_))) return false;
  double steps[kKeptSteps];
  const int count = RecentSteps(kKeptSteps, steps);
  int against = 0, with = 0;
  double shortest = lastStep_, longest = lastStep_;
  for (int i = 0; i < count; ++i) {
    if (LooksLikeFrame(steps[i], unit_)) {
      ++with;
    } else if (LooksLikeFrame(steps[i], Other(unit_))) {
      ++against;
      shortest = std::min(shortest, steps[i]);
      longest = std::max(longest, steps[i]);
    }
  }
  return against >= kContradictingSteps && against > with && longest <= shortest * kRegularRatio;
}

}  // namespace ffgl
