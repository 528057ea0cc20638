/*
 * Drives one instance's log frame by frame. FrameStart checks the shared switch when a check is
 * due, creates the timestamp queries on demand, collects finished GPU pairs and records a start
 * stamp. FrameEnd records the matching end stamp, adds the CPU time and writes a line once the
 * interval is over. Four pairs rotate, so a pair's results can be read a few frames later without
 * waiting.
 */
#include "framework/diagnostics/performance_log.h"

namespace vyr::diagnostics {

namespace {
constexpr double kCheckPeriod = 3.0;
}  // namespace

PerformanceLog::PerformanceLog(LogEnvironment& environment, LogSwitchBoard& board, TimestampQueries& queries,
                               const char* name)
    : environment_(environment), board_(board), queries_(queries), name_(name) {}

void PerformanceLog::FrameStart() {
  const double now = environment_.Now();
  // The first frame, and the first frame after Clean, check at once; otherwise a check happens at
  // most every kCheckPeriod seconds.
  if (!checked_ || now >= nextCheck_) CheckSwitch(now);
  if (!on_) return;

  frameStart_ = now;
  if (!queries_.Exist()) {
    queries_.Create();
    // New queries hold no results, so no pair may still count as pending.
    for (bool& pending : pending_) pending = false;
    currentPair_ = 0;
  }
  ReadFinishedPairs();
  // A pair still pending gets no new start stamp, and FrameEnd then skips it as well.
  if (!pending_[currentPair_]) queries_.Record(2 * currentPair_);
}

void PerformanceLog::CheckSwitch(double now) {
  checked_ = true;
  nextCheck_ = now + kCheckPeriod;
  board_.Refresh(now);
  // The path is rebuilt only when the folder changes, so a steady folder costs no new string at
  // each check.
  if (logPath_.empty() || folder_ != board_.Folder()) {
    folder_ = board_.Folder();
    logPath_ = folder_ + "perf.log";
  }
  if (!board_.Enabled()) {
    on_ = false;
  } else if (!on_) {
    TurnOn(now);
  }
}

void PerformanceLog::TurnOn(double now) {
  // Pairs still pending from before the log went off are many seconds old.
  for (bool& pending : pending_) pending = false;
  interval_.Restart(now);
  on_ = true;
}

void PerformanceLog::ReadFinishedPairs() {
  for (int pair = 0; pair < kPairs; ++pair) {
    // Only the end stamp's availability is tested before both results are read.
    if (!pending_[pair] || !queries_.Available(2 * pair + 1)) continue;
    const uint64_t start = queries_.Result(2 * pair);
    const uint64_t end = queries_.Result(2 * pair + 1);
    pending_[pair] = false;
    // A pair whose end does not follow its start adds no sample but is still freed.
    if (start < end) interval_.AddGpuSample(double(end - start) / 1e6);
  }
}

void PerformanceLog::FrameEnd(int viewportWidth, int viewportHeight, float renderScale) {
  if (!on_) return;
  const double now = environment_.Now();
  // A pair still pending from four frames ago took no start stamp: this frame has no GPU sample.
  if (!pending_[currentPair_]) {
    queries_.Record(2 * currentPair_ + 1);
    pending_[currentPair_] = true;
    // Rotates 0, 1, 2, 3, 0, so a pair's end stamp has until four frames later, when its start
    // would be recorded again, to become readable.
    currentPair_ = (currentPair_ + 1) % kPairs;
  }
  interval_.AddFrame((now - frameStart_) * 1000.0);
  if (interval_.LineDue(now)) WriteLine(now, viewportWidth, viewportHeight, renderScale);
}

void PerformanceLog::WriteLine(double now, int viewportWidth, int viewportHeight, float renderScale) {
  char timeStamp[20] = {};
  environment_.LocalTimeStamp(timeStamp);
  PerfLineHeader header;
  header.timeStamp = timeStamp;
  header.name = name_;
  header.viewportWidth = viewportWidth;
  header.viewportHeight = viewportHeight;
  header.renderScale = renderScale;
  char line[kPerfLineCapacity];
  const size_t length = FormatPerfLine(header, interval_, now, line);
  // A missing folder loses this line only; the next is tried one interval later.
  environment_.AppendToFile(logPath_, line, length);
  interval_.Restart(now);
}

void PerformanceLog::Clean() {
  queries_.Delete();
  for (bool& pending : pending_) pending = false;
  currentPair_ = 0;
  on_ = false;
  checked_ = false;
}

}  // namespace vyr::diagnostics
