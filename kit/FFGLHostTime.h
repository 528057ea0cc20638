#pragma once
// The host time and its unit. FFGL says seconds, but some hosts send milliseconds; the unit
// is worked out per instance from the host's own successive set-time values. Plain C++.
namespace ffgl {

// A host time as the host sent it, with how many of its units make a second. Keep stored
// times as sent (`value`) and convert only when reading them, so that times stored before
// the unit was known read in the unit decided later.
struct HostTime {
  // A time in seconds (what every host was taken to send).
  HostTime(double seconds = 0.0) : value(seconds) {}  // NOLINT: seconds convert implicitly
  HostTime(double sent, double unitsPerSecond) : value(sent), unitsPerSecond(unitsPerSecond) {}

  double Seconds() const { return value / unitsPerSecond; }
  // Seconds from an earlier time of the same host, stored as sent, to this one.
  double SecondsSince(double earlierSent) const { return (value - earlierSent) / unitsPerSecond; }

  double value = 0.0;
  double unitsPerSecond = 1.0;
};

enum class HostTimeUnit { kUnknown, kSeconds, kMilliseconds };

// Decides once, from the steps between successive set-time values, whether the host counts
// in seconds or milliseconds. Until decided the time counts as seconds, as it always did.
// Repeated times, steps back and non-finite values say nothing about the unit; once
// decided, nothing the host does with its time changes the decision.
class HostTimeUnitDetector {
 public:
  // One set-time value; true when it decided the unit.
  bool Observe(double sent);
  HostTimeUnit Unit() const { return unit_; }
  double UnitsPerSecond() const { return unit_ == HostTimeUnit::kMilliseconds ? 1000.0 : 1.0; }

 private:
  static constexpr int kKeptSteps = 5;

  HostTimeUnit Decide() const;

  bool hasLast_ = false;
  double last_ = 0.0;
  double steps_[kKeptSteps] = {};
  int stepCount_ = 0;  // up to kKeptSteps, the most recent kept
  int nextStep_ = 0;
  HostTimeUnit unit_ = HostTimeUnit::kUnknown;
};

}  // namespace ffgl
