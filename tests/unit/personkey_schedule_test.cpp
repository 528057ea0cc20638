/*
 * Drives NetworkSchedule::ThisFrame, which reports each frame whether an answer starts and how
 * much of it is done. Runs turns that into one letter a frame so a whole sequence compares as a
 * string. The schedule keeps state between calls: the first call, or the first after Restart, does
 * a whole answer. Later answers are spread over interval frames, and a shorter interval finishes a
 * late answer at once. The parameter tests check that the row order matches the index constants
 * and that names and defaults are valid.
 */
#include <gtest/gtest.h>

#include <string>

#include "personkey/network_schedule.h"
#include "personkey/person_key_parameters.h"

namespace vyr::test {
namespace {

// One letter a frame: 'R' a whole answer in that frame, 's' an answer started, 'f' one
// finished, '.' one continued.
std::string Runs(personkey::NetworkSchedule& schedule, int interval, int frames) {
  std::string pattern;
  for (int i = 0; i < frames; ++i) {
    const personkey::NetworkSchedule::Share share = schedule.ThisFrame(interval);
    // workDone is the fraction of the answer done by the end of this frame: with interval 4 it
    // reads 0.25, 0.5, 0.75 and then 1.
    const bool finishes = share.workDone >= 1.0f;
    pattern += share.starts ? (finishes ? 'R' : 's') : (finishes ? 'f' : '.');
  }
  return pattern;
}

TEST(NetworkScheduleTest, WholeFirstAnswerThenOneSpreadOverEachInterval) {
  struct Case {
    int interval;
    const char* pattern;
  };
  // Intervals of 0 or below act as 1. With 2, each spread answer starts at 0.5 and finishes the
  // next frame.
  for (Case c : {Case{1, "RRRRRRRRR"}, Case{2, "Rsfsfsfsf"}, Case{3, "Rs.fs.fs."}, Case{4, "Rs..fs..f"},
                 Case{0, "RRRRRRRRR"}, Case{-3, "RRRRRRRRR"}}) {
    personkey::NetworkSchedule schedule;
    EXPECT_EQ(Runs(schedule, c.interval, 9), c.pattern) << "interval " << c.interval;
  }
}

TEST(NetworkScheduleTest, EveryFrameOfAnAnswerDoesAnEqualShare) {
  personkey::NetworkSchedule schedule;
  // Takes the whole first answer, so the loop sees only spread answers.
  schedule.ThisFrame(4);
  for (int answer = 0; answer < 2; ++answer) {
    for (int frame = 0; frame < 4; ++frame) {
      EXPECT_FLOAT_EQ(schedule.ThisFrame(4).workDone, float(frame + 1) / 4.0f) << "answer " << answer;
    }
  }
}

TEST(NetworkScheduleTest, RestartDoesAWholeAnswerNextFrameAndCountsFromThere) {
  personkey::NetworkSchedule schedule;
  EXPECT_EQ(Runs(schedule, 4, 3), "Rs.");
  schedule.Restart();
  EXPECT_EQ(Runs(schedule, 4, 6), "Rs..fs");
}

TEST(NetworkScheduleTest, ShorterIntervalTakesEffectAtOnce) {
  personkey::NetworkSchedule schedule;
  // The fourth frame leaves an answer three quarters done.
  EXPECT_EQ(Runs(schedule, 4, 4), "Rs..");
  EXPECT_EQ(Runs(schedule, 2, 3), "fsf") << "three quarters done is past a half: finished now";
}

TEST(PersonKeyParametersTest, RowsStandInTheOrderTheEffectReadsThemBy) {
  const auto& rows = personkey::PersonKeyParameters();
  EXPECT_STREQ(rows[personkey::kModel].name, "Model");
  EXPECT_STREQ(rows[personkey::kNetworkRate].name, "Network_Rate");
  EXPECT_STREQ(rows[personkey::kHardness].name, "Hardness");
  EXPECT_STREQ(rows[personkey::kThreshold].name, "Threshold");
  EXPECT_STREQ(rows[personkey::kEdgeRefinement].name, "Edge_Refinement");
  EXPECT_STREQ(rows[personkey::kSmoothing].name, "Smoothing");
  EXPECT_STREQ(rows[personkey::kView].name, "View");
  // Choice labels are indexed by the ViewChoice value.
  EXPECT_EQ(rows[personkey::kView].labels[int(personkey::ViewChoice::Network)], "Network");
}

TEST(PersonKeyParametersTest, NamesAreUniformIdentifiersAndDefaultsLieInRange) {
  for (const personkey::ParameterRow& row : personkey::PersonKeyParameters()) {
    const std::string name = row.name;
    // Only letters, digits and underscores are allowed.
    EXPECT_EQ(name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_0123456789"),
              std::string::npos)
        << name;
    EXPECT_FALSE(std::string(row.displayName).empty()) << name;
    EXPECT_FALSE(std::string(row.group).empty()) << name;
    // A choice row may take any index up to its last label, for example 0 to 2 with three labels.
    // Other rows range from 0 to 1.
    const float top = row.labels.empty() ? 1.0f : float(row.labels.size() - 1);
    EXPECT_GE(row.defaultValue, 0.0f) << name;
    EXPECT_LE(row.defaultValue, top) << name;
  }
}

}  // namespace
}  // namespace vyr::test
