/*
 * Splits captured standard error text into the plugin's pass timer lines, averaged stage by stage,
 * and everything else.
 */
#include "host/cli/stage_times.h"

#include <cstdio>
#include <sstream>

namespace vyr::host::cli {

// In the order the timer line gives them, which is also the order of averageMs.
const char* const kStageNames[kStageCount] = {"stab", "fields", "hist", "pre", "state", "main", "blit", "debris"};

namespace {

bool ParseLine(const std::string& line, std::array<double, kStageCount>* values) {
  auto& v = *values;
  int end = 0;
  const int read = std::sscanf(line.c_str(),
                               "passes ms: stab %lf fields %lf hist %lf pre %lf state %lf main %lf blit %lf debris %lf%n",
                               &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &end);
  // %n records how much was consumed, so a line with anything after the eighth number, a carriage
  // return included, is not a timer line.
  return read == kStageCount && size_t(end) == line.size();
}

}  // namespace

StageTimes ReadStageTimes(const std::string& text, int skippedLines) {
  StageTimes times;
  std::istringstream stream(text);
  std::array<double, kStageCount> sums{};
  for (std::string line; std::getline(stream, line);) {
    std::array<double, kStageCount> values{};
    // Other lines are kept in order with their newline put back.
    if (!ParseLine(line, &values)) {
      times.otherText += line + "\n";
      continue;
    }
    // Skipping counts timer lines only, wherever they fall among other output.
    if (skippedLines > 0) {
      --skippedLines;
      continue;
    }
    for (int i = 0; i < kStageCount; ++i) sums[size_t(i)] += values[size_t(i)];
    ++times.lines;
  }
  // Left at zero when no line counted; main values 1.0 and 3.0 average to 2.0.
  for (int i = 0; i < kStageCount && times.lines > 0; ++i) times.averageMs[size_t(i)] = sums[size_t(i)] / times.lines;
  return times;
}

}  // namespace vyr::host::cli
