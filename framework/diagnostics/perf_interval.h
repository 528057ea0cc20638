#pragma once
// One interval of the performance log (5 s): frame and GPU-sample counts, totals and
// maxima, in milliseconds, and the line that reports them. Plain C++.
#include <cstddef>

namespace vyr::diagnostics {

struct PerfInterval {
  static constexpr double kLength = 5.0;  // seconds between lines

  double start = 0.0;      // seconds
  double nextWrite = 0.0;  // seconds
  double cpuTotal = 0.0;
  double cpuMax = 0.0;
  double gpuTotal = 0.0;
  double gpuMax = 0.0;
  int frames = 0;
  int gpuSamples = 0;

  // A fresh interval from `now`: everything zero, the line due kLength later.
  void Restart(double now);
  void AddFrame(double cpuMs);
  void AddGpuSample(double gpuMs);
  bool LineDue(double now) const { return now >= nextWrite; }
};

// What one line shows besides the interval.
struct PerfLineHeader {
  const char* timeStamp = "";  // "YYYY-MM-DD hh:mm:ss"
  const char* name = "";       // the plugin's name field, at most 16 characters used
  int viewportWidth = 0;
  int viewportHeight = 0;
  float renderScale = 1.0f;
};

constexpr size_t kPerfLineCapacity = 256;

// The log line (ending in a newline) for the interval as it stands at `now`, into `line`;
// returns its length. The average GPU time is -1 when the interval has no GPU sample.
size_t FormatPerfLine(const PerfLineHeader& header, const PerfInterval& interval, double now,
                      char (&line)[kPerfLineCapacity]);

}  // namespace vyr::diagnostics
