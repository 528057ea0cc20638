#pragma once
// The plugin's pass timer lines ("passes ms: stab 0.123 fields ... debris 0.000"), each the
// average GPU milliseconds of the frame's eight stages over 30 frames, read back from the
// text the plugin wrote to the standard error stream. Plain C++.
#include <array>
#include <string>

namespace vyr::host::cli {

constexpr int kStageCount = 8;
extern const char* const kStageNames[kStageCount];

struct StageTimes {
  std::array<double, kStageCount> averageMs{};  // over every line read
  int lines = 0;
  std::string otherText;  // every line that is not a pass timer line, in order
};

// Splits `text` into pass timer lines (averaged) and the rest; the first `skippedLines`
// pass timer lines (warm-up frames) count for neither.
StageTimes ReadStageTimes(const std::string& text, int skippedLines = 0);

}  // namespace vyr::host::cli
