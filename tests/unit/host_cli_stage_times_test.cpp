/*
 * Checks ReadStageTimes, which parses captured run output. Lines in the "passes ms:" form that
 * carry all eight stage timings are averaged per stage. Every other line, including a truncated
 * pass line, is kept verbatim in otherText, and an optional count skips the first pass lines as
 * warm-up.
 */
#include <gtest/gtest.h>

#include "host/cli/stage_times.h"

namespace vyr::host::cli {
namespace {

TEST(StageTimes, AveragesThePassTimerLinesAndKeepsTheRest) {
  const StageTimes times = ReadStageTimes(
      "passes ms: stab 0.100 fields 1.000 hist 0.000 pre 0.000 state 4.000 main 8.000 blit 0.000 debris 0.000\n"
      "Mesa warning: something\n"
      "passes ms: stab 0.300 fields 3.000 hist 0.000 pre 0.000 state 6.000 main 10.000 blit 0.500 debris 0.000\n"
      "passes ms: stab 0.1 fields\n");
  EXPECT_EQ(times.lines, 2);
  // Worked: stab averages (0.1+0.3)/2 = 0.2 and blit (0+0.5)/2 = 0.25; the truncated last line is
  // not counted.
  const double expected[kStageCount] = {0.2, 2.0, 0.0, 0.0, 5.0, 9.0, 0.25, 0.0};
  for (int i = 0; i < kStageCount; ++i) EXPECT_DOUBLE_EQ(times.averageMs[size_t(i)], expected[i]) << kStageNames[i];
  EXPECT_EQ(times.otherText, "Mesa warning: something\npasses ms: stab 0.1 fields\n");
}

TEST(StageTimes, SkipsTheWarmUpLines) {
  const StageTimes times = ReadStageTimes(
      "passes ms: stab 9.000 fields 9.000 hist 9.000 pre 9.000 state 9.000 main 9.000 blit 9.000 debris 9.000\n"
      "passes ms: stab 1.000 fields 2.000 hist 0.000 pre 0.000 state 3.000 main 4.000 blit 0.000 debris 0.000\n",
      1);
  EXPECT_EQ(times.lines, 1);
  // Index 5 is main; only the second line counts after the first is skipped.
  EXPECT_DOUBLE_EQ(times.averageMs[5], 4.0);
  EXPECT_EQ(times.otherText, "");
}

TEST(StageTimes, NoLineGivesZeros) {
  const StageTimes times = ReadStageTimes("");
  // With no line counted, every average reads 0.
  EXPECT_EQ(times.lines, 0);
  for (double ms : times.averageMs) EXPECT_EQ(ms, 0.0);
}

}  // namespace
}  // namespace vyr::host::cli
