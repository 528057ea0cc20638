#pragma once
// The process-wide switch of the performance log: on while "FX_PERF" is set or a "perf_on"
// marker lies in one of the candidate folders; the first folder with a marker (else the
// first candidate, else none) is where the log goes. The files are looked at most every
// 3 s for the whole process, however many instances ask.
#include <string>
#include <vector>

#include "framework/diagnostics/log_environment.h"

namespace vyr::diagnostics {

class LogSwitchBoard {
 public:
  explicit LogSwitchBoard(LogEnvironment& environment) : environment_(environment) {}
  LogSwitchBoard(const LogSwitchBoard&) = delete;
  LogSwitchBoard& operator=(const LogSwitchBoard&) = delete;

  // Scans again when the last scan is 3 s old, or when the next scan lies more than 10 s
  // ahead (the clock went back). The candidate folders are read on the first scan only.
  void Refresh(double now);
  bool Enabled() const { return enabled_; }
  // Empty when the log is on without any candidate folder ("perf.log" in the current folder).
  const std::string& Folder() const { return folder_; }

 private:
  LogEnvironment& environment_;
  bool foldersRead_ = false;
  std::vector<std::string> folders_;
  std::vector<std::string> markers_;  // folder + "perf_on", made once so a scan allocates nothing
  bool enabled_ = false;
  std::string folder_;
  double nextScan_ = 0.0;
  bool scanned_ = false;
};

// The board every instance of the plugin shares, on the system environment.
LogSwitchBoard& ProcessLogSwitchBoard();

}  // namespace vyr::diagnostics
