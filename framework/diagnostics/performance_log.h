#pragma once
// The performance log of one plugin instance: while the process-wide switch is on, it
// times every frame on the CPU and (through timestamp pairs read only once ready, never
// waiting) on the GPU, and appends one line to "perf.log" in the log folder every 5 s.
// The instance looks at the switch every 3 s. A line that cannot be written is lost.
#include <string>

#include "framework/diagnostics/log_environment.h"
#include "framework/diagnostics/log_switch_board.h"
#include "framework/diagnostics/perf_interval.h"
#include "framework/diagnostics/timestamp_queries.h"

namespace vyr::diagnostics {

class PerformanceLog {
 public:
  static constexpr int kPairs = TimestampQueries::kCount / 2;

  // `name`: the plugin's name field (at most 16 characters are used); kept by pointer.
  PerformanceLog(LogEnvironment& environment, LogSwitchBoard& board, TimestampQueries& queries, const char* name);
  PerformanceLog(const PerformanceLog&) = delete;
  PerformanceLog& operator=(const PerformanceLog&) = delete;

  // Right after the host viewport is saved: the switch check, then (log on) the frame's
  // start time, the finished GPU samples and the start timestamp.
  void FrameStart();
  // After the frame's last pass (log on): the end timestamp, the frame's CPU time and the
  // line when one is due.
  void FrameEnd(int viewportWidth, int viewportHeight, float renderScale);
  // The GL resources go: the queries are deleted, the log is off and nothing is pending;
  // the next frame looks at the switch again.
  void Clean();

  bool IsOn() const { return on_; }
  const std::string& LogPath() const { return logPath_; }

 private:
  void CheckSwitch(double now);
  void TurnOn(double now);
  void ReadFinishedPairs();
  void WriteLine(double now, int viewportWidth, int viewportHeight, float renderScale);

  LogEnvironment& environment_;
  LogSwitchBoard& board_;
  TimestampQueries& queries_;
  const char* name_;

  bool on_ = false;
  bool checked_ = false;  // nextCheck_ holds a time
  double nextCheck_ = 0.0;
  std::string folder_;
  std::string logPath_;  // folder_ + "perf.log", remade only when the folder changes
  bool pending_[kPairs] = {};
  int currentPair_ = 0;
  double frameStart_ = 0.0;
  PerfInterval interval_;
};

}  // namespace vyr::diagnostics
