/*
 * Accumulates one interval's CPU frame times and GPU samples and turns them into a single log
 * line; the performance log restarts the interval after each line.
 */
#include "framework/diagnostics/perf_interval.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace vyr::diagnostics {

void PerfInterval::Restart(double now) {
  *this = PerfInterval{};
  start = now;
  nextWrite = now + kLength;
}

void PerfInterval::AddFrame(double cpuMs) {
  cpuTotal += cpuMs;
  cpuMax = std::max(cpuMax, cpuMs);
  ++frames;
}

void PerfInterval::AddGpuSample(double gpuMs) {
  gpuTotal += gpuMs;
  gpuMax = std::max(gpuMax, gpuMs);
  ++gpuSamples;
}

size_t FormatPerfLine(const PerfLineHeader& header, const PerfInterval& interval, double now,
                      char (&line)[kPerfLineCapacity]) {
  // The FFGL name field need not end in a terminator when it is 16 characters long.
  char name[17] = {};
  std::strncpy(name, header.name, 16);
  // Clamped to 1 ms so that a line written at the very start of an interval never divides by zero.
  const double seconds = std::max(now - interval.start, 0.001);
  const double gpuAverage = interval.gpuSamples > 0 ? interval.gpuTotal / interval.gpuSamples : -1.0;
  // The CPU average divides by at least one frame, so an interval with no frames prints 0.
  const int length = std::snprintf(
      line, sizeof line,
      "%s  %-16s  %5dx%-5d scale %3.0f%%  %5.1f fps  gpu %6.2f ms (max %6.2f)  cpu %5.2f ms (max %5.2f)\n",
      header.timeStamp, name, header.viewportWidth, header.viewportHeight, double(header.renderScale) * 100.0,
      interval.frames / seconds, gpuAverage, interval.gpuMax, interval.cpuTotal / std::max(interval.frames, 1),
      interval.cpuMax);
  if (length < 0) return 0;
  return std::min(size_t(length), sizeof line - 1);
}

}  // namespace vyr::diagnostics
