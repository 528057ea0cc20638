#include <gtest/gtest.h>

#include <string>

#include "personkey/network_schedule.h"
#include "personkey/person_key_parameters.h"

namespace vyr::test {
namespace {

std::string Runs(personkey::NetworkSchedule& schedule, int interval, int frames) {
  std::string pattern;
  for (int i = 0; i < frames; ++i) pattern += schedule.RunsThisFrame(interval) ? 'R' : '.';
  return pattern;
}

TEST(NetworkScheduleTest, RunsOnTheFirstFrameThenEveryIntervalth) {
  struct Case {
    int interval;
    const char* pattern;
  };
  for (Case c : {Case{1, "RRRRRRRR"}, Case{2, "R.R.R.R."}, Case{3, "R..R..R."}, Case{4, "R...R..."},
                 Case{0, "RRRRRRRR"}, Case{-3, "RRRRRRRR"}}) {
    personkey::NetworkSchedule schedule;
    EXPECT_EQ(Runs(schedule, c.interval, 8), c.pattern) << "interval " << c.interval;
  }
}

TEST(NetworkScheduleTest, RestartRunsTheNextFrameAndCountsFromThere) {
  personkey::NetworkSchedule schedule;
  EXPECT_EQ(Runs(schedule, 4, 2), "R.");
  schedule.Restart();
  EXPECT_EQ(Runs(schedule, 4, 6), "R...R.");
}

TEST(NetworkScheduleTest, ShorterIntervalTakesEffectAtOnce) {
  personkey::NetworkSchedule schedule;
  EXPECT_EQ(Runs(schedule, 4, 2), "R.");
  EXPECT_EQ(Runs(schedule, 2, 3), "R.R");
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
  EXPECT_EQ(rows[personkey::kView].labels[int(personkey::ViewChoice::Network)], "Network");
}

TEST(PersonKeyParametersTest, NamesAreUniformIdentifiersAndDefaultsLieInRange) {
  for (const personkey::ParameterRow& row : personkey::PersonKeyParameters()) {
    const std::string name = row.name;
    EXPECT_EQ(name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_0123456789"),
              std::string::npos)
        << name;
    EXPECT_FALSE(std::string(row.displayName).empty()) << name;
    EXPECT_FALSE(std::string(row.group).empty()) << name;
    const float top = row.labels.empty() ? 1.0f : float(row.labels.size() - 1);
    EXPECT_GE(row.defaultValue, 0.0f) << name;
    EXPECT_LE(row.defaultValue, top) << name;
  }
}

}  // namespace
}  // namespace vyr::test
