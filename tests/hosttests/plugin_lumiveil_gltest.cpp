// The built VyrLumiveil binary instantiated on the headless context: its parameter values
// as a host sets and reads them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/hosttests/pipeline_host_fixture.h"
#include "tests/support/lumiveil_parameters.h"

namespace vyr::test {
namespace {

class PluginLumiveilGLTest : public PipelineHostGLTest {
 protected:
  // SetUp gives each test a 64 by 36 frame and one instance; the ASSERT ends SetUp on a null
  // instance, so no test body runs with a null handle.
  void SetUp() override {
    PipelineHostGLTest::SetUp();
    MakeFrame(64, 36);
    instance = Instantiate();
    ASSERT_NE(instance, nullptr);
  }
  // Using at() throws std::out_of_range for a name missing from the map, so a misspelled parameter
  // fails the test instead of quietly addressing some other index.
  uint32_t Index(const std::string& name) { return parameterIndex_.at(name); }
  std::vector<float> Values() {
    std::vector<float> values(kLumiveilParams.size());
    // This reads every index from 0 up to one below the expected count. A failed read is recorded
    // but the loop goes on, and that slot keeps the vector's initial 0.
    for (uint32_t i = 0; i < values.size(); ++i) EXPECT_TRUE(driver_.GetParameter(instance, i, &values[i]));
    return values;
  }

  FFInstanceID instance = nullptr;
};

TEST_F(PluginLumiveilGLTest, InstanceStartsAtTheDefaultsWithItsDisplayNames) {
  const std::vector<float> values = Values();
  for (uint32_t i = 0; i < values.size(); ++i) {
    EXPECT_EQ(values[i], kLumiveilParams[i].defaultValue) << kLumiveilParams[i].name;
    EXPECT_EQ(driver_.ParameterDisplayName(i, instance), kLumiveilParams[i].displayName);
  }
}

TEST_F(PluginLumiveilGLTest, SetParameterAtTheCountFailsAndChangesNothing) {
  const uint32_t count = uint32_t(kLumiveilParams.size());
  // Glow is set to 1.2 first, so the snapshot holds a value off its default and a failed set that
  // reset or touched the state would show.
  ASSERT_TRUE(driver_.SetParameter(instance, Index("Glow"), 1.2f));
  const std::vector<float> before = Values();
  EXPECT_FALSE(driver_.SetParameter(instance, count, 0.3f));
  EXPECT_FALSE(driver_.SetParameter(instance, 0xFFFFFFFFu, 0.3f));
  EXPECT_EQ(Values(), before);
  float value = 0;
  EXPECT_FALSE(driver_.GetParameter(instance, count, &value));
}

TEST_F(PluginLumiveilGLTest, OptionIndexAtOrAboveItsCountStoresZero) {
  struct Case {
    const char* param;
    float sent;
    float stored;
  };
  // Each pair sends the highest index the test expects to be kept (Palette 4, Material 11,
  // Render_Scale 3), then one at or above the count.
  for (Case c : {Case{"Palette", 4, 4}, Case{"Palette", 5, 0}, Case{"Material", 11, 11}, Case{"Material", 12, 0},
                 Case{"Render_Scale", 3, 3}, Case{"Render_Scale", 40, 0}}) {
    // Setting 1.0 first means a stored 0 can only come from the out-of-range send. For example,
    // Palette goes from 1 to 5, then reads back 0.
    ASSERT_TRUE(driver_.SetParameter(instance, Index(c.param), 1.0f));
    ASSERT_TRUE(driver_.SetParameter(instance, Index(c.param), c.sent)) << "the set itself succeeds";
    float value = -1;
    ASSERT_TRUE(driver_.GetParameter(instance, Index(c.param), &value));
    EXPECT_EQ(value, c.stored) << c.param << " sent " << c.sent;
  }
  // 12 was the last value sent to "Material": it shows the first label.
  EXPECT_EQ(driver_.ParameterDisplayText(Index("Material"), instance), "None");
}

TEST_F(PluginLumiveilGLTest, RangedValuesTravelInTheirOwnUnits) {
  ASSERT_TRUE(driver_.SetParameter(instance, Index("Glow"), 1.5f));
  float glow = 0;
  ASSERT_TRUE(driver_.GetParameter(instance, Index("Glow"), &glow));
  EXPECT_EQ(glow, 1.5f);
  ASSERT_TRUE(driver_.SetParameter(instance, Index("Material"), 11));
  // 11 is the highest Material index kept as sent, so the value is an option index, not a fraction
  // of a range.
  EXPECT_EQ(driver_.ParameterDisplayText(Index("Material"), instance), "Digital");
}

}  // namespace
}  // namespace vyr::test
