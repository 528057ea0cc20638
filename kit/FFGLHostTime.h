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

// Works out, from the steps between successive set-time values, whether the host counts in
// seconds or milliseconds. Until decided the time counts as seconds, as it always did. Only
// steps that look like frames in one unit decide; repeated times, steps back, non-finite
// values and a second call within one frame say nothing. A decision that later frames
// plainly contradict (several regular frame steps of the other unit, outnumbering those of
// the decided one) is corrected; one seek, pause or scrub never changes it.
class HostTimeUnitDetector {
 public:
  // One set-time value; true when it decided the unit or changed the decision.
  bool Observe(double sent);
  HostTimeUnit Unit() const { return unit_; }
  double UnitsPerSecond() const { return unit_ == HostTimeUnit::kMilliseconds ? 1000.0 : 1.0; }

 private:
  static constexpr int kKeptSteps = 8;

  HostTimeUnit Decide() const;
  bool Contradicted() const;
  // The most recent `count` steps (at most stepCount_), oldest first.
  int RecentSteps(int count, double* steps) const;

  bool hasLast_ = false;
  double last_ = 0.0;
  double lastStep_ = 0.0;  // the latest step forward
  double steps_[kKeptSteps] = {};
  int stepCount_ = 0;  // up to kKeptSteps, the most recent kept
  int nextStep_ = 0;
  HostTimeUnit unit_ = HostTimeUnit::kUnknown;
};

}  // namespace ffgl
