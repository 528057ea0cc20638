/*
 * Decides whether performance logging is on and which folder it writes to, rescanning at most
 * every three seconds. Logging is on when the variable is set or a marker file exists in a
 * candidate folder.
 */
#include "framework/diagnostics/log_switch_board.h"

namespace vyr::diagnostics {

namespace {
constexpr double kScanPeriod = 3.0;
// A next scan further ahead than this can only come from a clock that went back.
constexpr double kClockWentBack = 10.0;
}  // namespace

void LogSwitchBoard::Refresh(double now) {
  // A next scan more than ten seconds ahead means the clock went back, so the scan runs now
  // instead of waiting.
  if (scanned_ && now < nextScan_ && nextScan_ - now <= kClockWentBack) return;
  scanned_ = true;
  nextScan_ = now + kScanPeriod;
  if (!foldersRead_) {
    foldersRead_ = true;
    folders_ = environment_.CandidateFolders();
    for (const std::string& folder : folders_) markers_.push_back(folder + "perf_on");
  }
  enabled_ = environment_.PerfVariableSet();
  folder_.clear();
  // The first folder holding a marker wins. Without a marker but with the variable set, the first
  // candidate folder is used.
  for (size_t i = 0; i < folders_.size(); ++i) {
    if (environment_.FileExists(markers_[i])) {
      enabled_ = true;
      folder_ = folders_[i];
      return;
    }
  }
  if (enabled_ && !folders_.empty()) folder_ = folders_.front();
}

LogSwitchBoard& ProcessLogSwitchBoard() {
  static LogSwitchBoard board(SystemLogEnvironment());
  return board;
}

}  // namespace vyr::diagnostics
