/*
 * Exercises CLI parameter handling against the four-entry table that Table() builds. It covers
 * lookup by name or display name, value parsing and formatting per parameter type, and automation
 * (constant, ramp and per-bar) resolved into the values for a given progress and bar. It also
 * checks the Timeline, which turns a frame number into seconds, bar phase and bar index. Each test
 * builds its own table, so the tests share no state.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/cli/command_common.h"
#include "host/cli/parameter_values.h"

namespace vyr::test {
namespace {

using namespace vyr::host::cli;
using vyr::host::ParameterInfo;

// The table holds an option with entries valued 0..4, a standard parameter with default 0.8 and
// max 1.5, a standard parameter whose display name differs from its name, and a boolean. Each
// index equals its position.
std::vector<ParameterInfo> Table() {
  std::vector<ParameterInfo> table(4);
  table[0].index = 0;
  table[0].name = "Palette";
  table[0].type = FF_TYPE_OPTION;
  table[0].max = 4;
  // Labels run "Look A" to "Look E" with values equal to i, so max 4 is the last entry's value.
  for (int i = 0; i < 5; ++i) table[0].elements.push_back({std::string("Look ") + char('A' + i), static_cast<float>(i)});
  table[1].index = 1;
  table[1].name = "Glow";
  table[1].type = FF_TYPE_STANDARD;
  table[1].defaultValue = 0.8f;
  table[1].max = 1.5f;
  table[2].index = 2;
  table[2].name = "Volume_3D";
  table[2].displayName = "Depth Of Field";
  table[2].type = FF_TYPE_STANDARD;
  table[3].index = 3;
  table[3].name = "Freeze";
  table[3].type = FF_TYPE_BOOLEAN;
  return table;
}

TEST(HostCliParameterValuesTest, FindsByNameOrDisplayNameForgivingCaseAndSpaces) {
  const auto table = Table();
  // Matching ignores case and treats spaces and underscores alike, on either the name or the
  // display name. A prefix ("Glo") or an empty string finds nothing.
  const struct {
    const char* given;
    int index;  // -1: none
  } cases[] = {{"Glow", 1}, {"glow", 1}, {"Volume_3D", 2}, {"volume 3d", 2}, {"Depth Of Field", 2},
               {"depth_of_field", 2}, {"Glo", -1}, {"", -1}};
  for (const auto& c : cases) {
    const ParameterInfo* found = FindParameter(table, c.given);
    // A null result is mapped to -1 so it can be compared with the expected index.
    EXPECT_EQ(found ? static_cast<int>(found->index) : -1, c.index) << c.given;
  }
  // The message lists plain names, not display names, in table order.
  EXPECT_EQ(UnknownParameterMessage(table, "Hue"), "unknown parameter \"Hue\"; valid names: Palette, Glow, Volume_3D, Freeze");
}

TEST(HostCliParameterValuesTest, ValuesAreCheckedAgainstRangesAndOptions) {
  const auto table = Table();
  // An option accepts a label in any case or a whole index up to max. A standard value must be a
  // number within its range, inclusive of 1.5, and NaN, huge values and trailing text are
  // rejected. A boolean takes on/off in any case or 1.
  const struct {
    size_t parameter;
    const char* text;
    bool ok;
    float value;
  } cases[] = {
      {0, "look c", true, 2.0f}, {0, "3", true, 3.0f},     {0, "5", false, 0},     {0, "2.5", false, 0},
      {1, "0", true, 0.0f},      {1, "1.5", true, 1.5f},   {1, "1.51", false, 0},  {1, "-0.01", false, 0},
      {1, "nan", false, 0},      {1, "1e9", false, 0},     {1, "0.5x", false, 0},  {3, "on", true, 1.0f},
      {3, "OFF", true, 0.0f},    {3, "1", true, 1.0f},     {3, "maybe", false, 0},
  };
  for (const auto& c : cases) {
    // The value starts at -1, so a success must actually overwrite it.
    float value = -1.0f;
    std::string error;
    EXPECT_EQ(ParseParameterValue(table[c.parameter], c.text, &value, &error), c.ok) << c.text << ": " << error;
    if (c.ok) EXPECT_EQ(value, c.value) << c.text;
    else EXPECT_FALSE(error.empty());
  }
  // An option formats as its entry's label and a standard value as a short decimal.
  EXPECT_EQ(FormatParameterValue(table[0], 4.0f), "Look E");
  EXPECT_EQ(FormatParameterValue(table[1], 0.25f), "0.25");
}

TEST(HostCliParameterValuesTest, AutomationRampsAndStepsPerBar) {
  const auto table = Table();
  std::vector<Automation> automations(3);
  std::string error;
  // Ramp text has the form name=from:to, and per-bar text has the form name=a,b,c; the lower-case
  // "freeze" still matches Freeze.
  ASSERT_TRUE(ParseAutomation(table, Automation::Kind::kRamp, "Glow=0:1", &automations[0], &error)) << error;
  ASSERT_TRUE(ParseAutomation(table, Automation::Kind::kRamp, "Palette=Look A:Look E", &automations[1], &error)) << error;
  ASSERT_TRUE(ParseAutomation(table, Automation::Kind::kPerBar, "freeze=on,off,off", &automations[2], &error)) << error;

  // At progress 0 and bar 0, both ramps sit at their starts, Volume_3D keeps its default 0, and
  // Freeze takes its first entry, on = 1.
  const std::vector<float> start = ParameterValuesAt(table, automations, 0.0, 0);
  EXPECT_EQ(start, (std::vector<float>{0.0f, 0.0f, 0.0f, 1.0f}));
  // Worked: at progress 0.4, Glow ramps from 0 to 0.4. The Palette ramp over 0..4 reaches 1.6,
  // which lands on entry 2. Bar 4 mod 3 is 1, the "off" entry.
  const std::vector<float> middle = ParameterValuesAt(table, automations, 0.4, 4);
  EXPECT_FLOAT_EQ(middle[1], 0.4f);
  EXPECT_EQ(middle[0], 2.0f) << "an option ramps through whole entries";
  EXPECT_EQ(middle[3], 0.0f) << "bar 4 is the second entry of three";
  EXPECT_EQ(ParameterValuesAt(table, automations, 1.0, 3)[0], 4.0f);
  // Bar -1 wraps to the last entry, "off", instead of stopping at the first.
  EXPECT_EQ(ParameterValuesAt(table, automations, 1.0, -1)[3], 0.0f) << "bars before 0 cycle backwards";
  // Without automation every parameter keeps its default.
  EXPECT_EQ(ParameterValuesAt(table, {}, 0.5, 2)[1], 0.8f);
  // A later --set wins over an earlier one.
  std::vector<Automation> twice(2);
  // Both constants target Glow; the later one in the vector is the value that holds.
  ASSERT_TRUE(ParseAutomation(table, Automation::Kind::kConstant, "Glow=0.1", &twice[0], &error));
  ASSERT_TRUE(ParseAutomation(table, Automation::Kind::kConstant, "Glow=0.2", &twice[1], &error));
  EXPECT_EQ(ParameterValuesAt(table, twice, 0.0, 0)[1], 0.2f);
}

TEST(HostCliParameterValuesTest, TimelineSendsFrameOverRateAndTheBarPhaseOfTheTempo) {
  Timeline timeline;
  // Worked: seconds = start + frame/rate, so frame 45 is 1 + 1.5 = 2.5 s. At 120 bpm a bar lasts 2
  // s, so at 1 s the phase is 0.25 + 0.5 = 0.75. Frame 15 (1.5 s) reaches 1.0, which wraps to 0 as
  // bar 1 begins. Frame 14 is still in bar 0.
  timeline.rate = 30.0;
  timeline.start = 1.0;
  timeline.bpm = 120.0;  // a bar of four beats lasts 2 s
  timeline.barPhase = 0.25;
  EXPECT_DOUBLE_EQ(timeline.ClockAt(0).seconds, 1.0);
  EXPECT_DOUBLE_EQ(timeline.ClockAt(45).seconds, 2.5);
  EXPECT_FLOAT_EQ(timeline.ClockAt(0).barPhase, 0.75f);
  EXPECT_FLOAT_EQ(timeline.ClockAt(15).barPhase, 0.0f);  // 1.5 s: bar 1 begins
  EXPECT_EQ(timeline.BarAt(14), 0);
  EXPECT_EQ(timeline.BarAt(15), 1);
  EXPECT_EQ(timeline.ClockAt(7).bpm, 120.0f);
}

}  // namespace
}  // namespace vyr::test
