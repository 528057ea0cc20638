// The debris material table, column by column as the material sheet lists it, reached
// through the "Material" option labels; and the debris clock and seed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "framework/debris/debris_clock.h"
#include "framework/debris/debris_material.h"

namespace vyr::debris {
namespace {

// The option labels in host order: "None" and "Auto", then one per row.
const std::vector<std::string> kLabels = {"None",  "Auto",     "Fragment", "Solid", "Leaf Paper", "Water",
                                          "Viscous", "Gas Fire", "Light",   "Sparks", "Sand Dust",  "Digital"};

// One float field of DebrisMaterial, reached through a pointer to member so a single loop can
// check every field of every row.
struct Column {
  const char* field;
  float DebrisMaterial::*member;
  // For "Fragment", "Solid", "Leaf Paper", "Water", "Viscous", "Gas Fire", "Light", "Sparks",
  // "Sand Dust", "Digital".
  std::vector<float> values;
};

// Each column holds exactly ten values, one per labelled row, indexed by label index minus 2.
const std::vector<Column> kColumns = {
    {"mG", &DebrisMaterial::mG, {0.03f, 4.9f, 4.9f, 4.9f, 4.9f, -0.9f, 0.0f, 2.2f, 4.9f, 3.0f}},
    {"mTau", &DebrisMaterial::mTau, {0.3f, 2.5f, 0.09f, 1.5f, 0.9f, 0.45f, 0.35f, 0.7f, 0.22f, 0.6f}},
    {"mInherit", &DebrisMaterial::mInherit, {2.0f, 1.2f, 1.4f, 1.3f, 0.9f, 0.8f, 0.7f, 1.6f, 1.1f, 1.0f}},
    {"mPop", &DebrisMaterial::mPop, {0.13f, 0.35f, 0.2f, 0.45f, 0.15f, 0.1f, 0.08f, 0.3f, 0.15f, 0.12f}},
    {"mSpin", &DebrisMaterial::mSpin, {3.5f, 6.0f, 1.5f, 0, 0, 0.8f, 0, 0, 0, 0}},
    {"mFlutA", &DebrisMaterial::mFlutA, {0, 0, 0.28f, 0, 0, 0, 0, 0, 0, 0}},
    {"mFlutW", &DebrisMaterial::mFlutW, {0, 0, 5.0f, 0, 0, 0, 0, 0, 0, 0}},
    {"mStretch", &DebrisMaterial::mStretch, {0, 0, 0, 0.12f, 0.25f, 0, 0, 0.35f, 0.05f, 0}},
    {"mExpand", &DebrisMaterial::mExpand, {0, 0, 0, 0, 0, 2.2f, 0, 0, 0, 0}},
    {"mTwinkle", &DebrisMaterial::mTwinkle, {0, 0, 0, 0, 0, 0, 1.0f, 0.3f, 0, 0}},
    {"mAdditive", &DebrisMaterial::mAdditive, {0, 0, 0, 0, 0, 0.5f, 1.0f, 1.0f, 0, 0}},
    {"mLife", &DebrisMaterial::mLife, {1.8f, 2.2f, 3.0f, 1.4f, 1.6f, 2.0f, 1.0f, 0.9f, 1.6f, 1.2f}},
    {"mSizeMin", &DebrisMaterial::mSizeMin, {0.012f, 0.012f, 0.016f, 0.004f, 0.008f, 0.02f, 0.006f, 0.004f, 0.003f, 0.008f}},
    {"mSizeMax", &DebrisMaterial::mSizeMax, {0.034f, 0.03f, 0.032f, 0.012f, 0.022f, 0.045f, 0.016f, 0.01f, 0.007f, 0.02f}},
    {"mSpawn", &DebrisMaterial::mSpawn, {1.0f, 1.0f, 1.0f, 2.2f, 1.0f, 1.2f, 1.6f, 2.0f, 3.0f, 1.2f}},
    {"mDrip", &DebrisMaterial::mDrip, {0, 0, 0, 1.0f, 1.0f, 0, 0, 0, 0, 0}},
    {"mQuant", &DebrisMaterial::mQuant, {0, 0, 0, 0, 0, 0, 0, 0, 0, 1.0f}},
    {"mTurb", &DebrisMaterial::mTurb, {0, 0, 0, 0, 0, 0.25f, 0.05f, 0, 0.02f, 0}},
    {"mSizeBy", &DebrisMaterial::mSizeBy, {0.3f, 1.0f, 0.5f, -1.0f, -0.5f, 1.0f, 0, -0.3f, 0, 0.5f}},
    {"mRest", &DebrisMaterial::mRest, {0.25f, 0.45f, 0.1f, 0.05f, 0, 0, 0, 0.5f, 0.2f, 0.3f}},
    {"mFric", &DebrisMaterial::mFric, {0.4f, 0.3f, 0.6f, 0.25f, 0.9f, 0.05f, 0, 0.2f, 0.5f, 0.3f}},
    {"mCollide", &DebrisMaterial::mCollide, {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0, 1.0f, 1.0f, 1.0f}},
};
// The expected mShape per row in the same order; "Water" and "Viscous" share shape 3.
const std::vector<int> kShapes = {0, 1, 2, 3, 3, 4, 5, 6, 7, 8};

TEST(DebrisMaterial, EveryFieldOfEveryLabelledRowIsAsTabled) {
  // Fails when DebrisMaterial gains a field that has no column here yet.
  ASSERT_EQ(kColumns.size() + 1, 23u) << "22 float fields and the shape";
  // Labels from index 2 skip "None" and "Auto"; with look material 0, DebrisMaterialRow maps each
  // remaining label to its row in DebrisMaterials().
  for (size_t label = 2; label < kLabels.size(); ++label) {
    const size_t column = label - 2;
    const DebrisMaterial& row = DebrisMaterials()[size_t(DebrisMaterialRow(int(label), 0))];
    // Exact float equality holds because the table and the columns use the same literals.
    for (const Column& c : kColumns) EXPECT_EQ(row.*c.member, c.values[column]) << kLabels[label] << " " << c.field;
    EXPECT_EQ(row.mShape, kShapes[column]) << kLabels[label] << " mShape";
  }
}

TEST(DebrisMaterial, OptionsSelectRows) {
  struct Case {
    float option;
    int lookMaterial;
    int rounded;
    int row;  // -1: no debris
  };
  // 0.4 rounds to 0 ("None"); 0.6 rounds to 1 ("Auto"), which takes the look's material (7 gives
  // row 7, 3 gives row 3); 2 ("Fragment") gives row 0; and 9, 11 and 11.4 (rounded down to 11)
  // give rows 7, 9 and 9, so label n from 2 up maps to row n minus 2.
  for (const Case& c : {Case{0.0f, 7, 0, -1}, Case{0.4f, 7, 0, -1}, Case{0.6f, 7, 1, 7}, Case{1.0f, 3, 1, 3},
                        Case{2.0f, 7, 2, 0}, Case{9.0f, 0, 9, 7}, Case{11.0f, 0, 11, 9}, Case{11.4f, 0, 11, 9}}) {
    const int rounded = RoundedMaterialOption(c.option);
    EXPECT_EQ(rounded, c.rounded) << c.option;
    // "None" selects no debris, so no row is asked for.
    if (c.row >= 0) {
      EXPECT_EQ(DebrisMaterialRow(rounded, c.lookMaterial), c.row) << c.option;
    }
  }
  // Rows sit two places before their labels, so kSparksRow plus 2 must be the "Sparks" label.
  EXPECT_EQ(kLabels[size_t(2 + kSparksRow)], "Sparks");
}

TEST(DebrisClock, SeedRestartsAfter9972FramesAndTheClockWrapsAt4096Seconds) {
  struct Case {
    uint64_t counter;
    float seed;
  };
  // The cases fit seed = 1 + (counter mod 9973) × 0.61803: counter 2 gives 2.23606, 9972 is the
  // last term before the restart, and 9973 and 19946 both fall back to 1.0.
  for (const Case& c : {Case{1, 1.61803f}, Case{2, 2.23606f}, Case{9972, float(9972 * 0.61803 + 1.0)},
                        Case{9973, 1.0f}, Case{9974, 1.61803f}, Case{19946, 1.0f}}) {
    EXPECT_FLOAT_EQ(DebrisClock::SeedAt(c.counter), c.seed) << "counter " << c.counter;
  }
  DebrisClock clock;
  // A fresh clock has simulated no frame yet.
  EXPECT_EQ(clock.Counter(), 0u);
  clock.Advance(1.0f / 60.0f);
  EXPECT_EQ(clock.Counter(), 1u);
  // Advancing once makes counter 1, whose seed is 1.61803.
  EXPECT_FLOAT_EQ(clock.Seed(), 1.61803f) << "the first simulated frame";
  EXPECT_FLOAT_EQ(clock.Ptime(), 1.0f / 60.0f);
  // 61440 steps of 1/15 s add up to 4096 s on top of the first step, so Ptime must have wrapped to
  // stay below 4096.
  for (int f = 0; f < 4096 * 15; ++f) clock.Advance(1.0f / 15.0f);
  EXPECT_GE(clock.Ptime(), 0.0f);
  EXPECT_LT(clock.Ptime(), 4096.0f);
}

}  // namespace
}  // namespace vyr::debris
