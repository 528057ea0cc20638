// The built VyrLumiveil binary as a host that scans plugins sees it: identity, capabilities
// and the twenty-five parameters, all without a GL context.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "host/core/plugin_driver.h"
#include "kit/FFGLMixed.h"
#include "tests/support/lumiveil_parameters.h"
#include "platform/platform.h"

namespace {

using vyr::host::ParameterInfo;
using vyr::host::PluginDriver;
using vyr::test::ExpectedParam;
using vyr::test::kLumiveilParams;

// These wrap a number or a pointer into the FFMixed argument that the driver's raw calls take.
FFMixed Number(uint32_t value) { return ffgl::MixedNumber(value); }
FFMixed PointerTo(const void* pointer) { return ffgl::MixedPointer(pointer); }

class PluginLumiveilListing : public ::testing::Test {
 protected:
  // Each test loads the binary into its own driver. On failure, error holds the reason, which is
  // printed with the assertion.
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(driver.Load(VYRLUMIVEIL_PATH, &error)) << error;
  }
  PluginDriver driver;
};

TEST_F(PluginLumiveilListing, IdentityOfAnFFGL21Effect) {
  vyr::host::PluginIdentity identity;
  ASSERT_TRUE(driver.GetInfo(&identity));  // before initialise, as hosts ask
  EXPECT_EQ(identity.uniqueId, "QK7R");
  EXPECT_EQ(identity.name, "Vyr Lumiveil");
  EXPECT_EQ(identity.apiMajor, 2u);
  EXPECT_EQ(identity.apiMinor, 1u);
  EXPECT_EQ(identity.type, uint32_t(FF_EFFECT));
  EXPECT_TRUE(driver.HasLogCallbackExport());

  EXPECT_EQ(driver.CallNumber(FF_INITIALISE, 0), FF_FAIL) << "an FFGL 1 host must be refused";
  // The refused call comes right before a successful Initialise, so a refusal must leave the
  // plugin able to initialise afterwards.
  EXPECT_TRUE(driver.Initialise());

  vyr::host::PluginExtendedInfo extended;
  ASSERT_TRUE(driver.GetExtendedInfo(&extended));
  EXPECT_EQ(extended.versionMajor, 1u);
  EXPECT_EQ(extended.versionMinor, 0u);
  EXPECT_EQ(extended.description, "");
  EXPECT_EQ(extended.about, "");

  // The capability answers are 1 for set time and one input frame as both minimum and maximum,
  // with 0 for top-left texture orientation.
  EXPECT_EQ(driver.Capability(FF_CAP_SET_TIME), 1u);
  EXPECT_EQ(driver.Capability(FF_CAP_MINIMUM_INPUT_FRAMES), 1u);
  EXPECT_EQ(driver.Capability(FF_CAP_MAXIMUM_INPUT_FRAMES), 1u);
  EXPECT_EQ(driver.Capability(FF_CAP_TOP_LEFT_TEXTURE_ORIENTATION), 0u);
  EXPECT_TRUE(driver.Deinitialise());
}

TEST_F(PluginLumiveilListing, TwentyFiveParametersInTheirOrderWithTheirDescriptions) {
  ASSERT_TRUE(driver.Initialise());
  std::vector<ParameterInfo> table;
  std::string error;
  ASSERT_TRUE(driver.GetParameterTable(&table, &error)) << error;
  // Both sizes are checked against 25 before the loop, so table[i] and kLumiveilParams[i] always
  // exist together.
  ASSERT_EQ(table.size(), 25u);
  ASSERT_EQ(kLumiveilParams.size(), 25u);
  for (size_t i = 0; i < table.size(); ++i) {
    const ExpectedParam& expected = kLumiveilParams[i];
    const ParameterInfo& got = table[i];
    SCOPED_TRACE(expected.name);
    EXPECT_EQ(got.name, expected.name);
    EXPECT_EQ(got.displayName, expected.displayName);
    EXPECT_EQ(got.group, expected.group);
    EXPECT_EQ(got.type, expected.type);
    EXPECT_EQ(got.min, expected.min);
    EXPECT_EQ(got.max, expected.max);
    EXPECT_EQ(got.defaultValue, expected.defaultValue);
    // This is an ASSERT so the label loop never indexes past got.elements when the counts differ.
    ASSERT_EQ(got.elements.size(), expected.labels.size());
    for (size_t e = 0; e < expected.labels.size(); ++e) {
      EXPECT_EQ(got.elements[e].name, expected.labels[e]);
      // Each option's element value is its own position as a float: label e has value e.
      EXPECT_EQ(got.elements[e].value, float(e));
    }
  }
  EXPECT_EQ(driver.ParameterCount(), 25u);
  // Index 25, one past the last parameter, must give a null name pointer rather than a string.
  EXPECT_EQ(driver.CallPointer(FF_GET_PARAMETER_NAME, Number(25)), nullptr);
  EXPECT_TRUE(driver.Deinitialise());
}

TEST_F(PluginLumiveilListing, BadInputGetsTheFailureCode) {
  ASSERT_TRUE(driver.Initialise());
  // The address of a local int serves as a handle the plugin never handed out.
  int notAnInstance = 0;
  SetParameterStruct set{};
  double seconds = 1.0;
  // Unknown and retired codes, with or without an instance.
  for (uint32_t code : {1u, 3u, 11u, 12u, 14u, 24u, 52u, 1000u}) {
    // Each code is tried once with a null instance and once with a non-null one, and FF_FAIL is
    // expected both times.
    EXPECT_EQ(driver.Call(code, Number(0), nullptr).UIntValue, FF_FAIL) << "code " << code;
    EXPECT_EQ(driver.Call(code, Number(0), &notAnInstance).UIntValue, FF_FAIL) << "code " << code;
  }
  // Instance calls with a null or unknown instance.
  for (FFInstanceID handle : {static_cast<void*>(nullptr), static_cast<void*>(&notAnInstance)}) {
    EXPECT_EQ(driver.Call(FF_SET_PARAMETER, PointerTo(&set), handle).UIntValue, FF_FAIL);
    EXPECT_EQ(driver.Call(FF_GET_PARAMETER, Number(0), handle).UIntValue, FF_FAIL);
    EXPECT_EQ(driver.Call(FF_SET_TIME, PointerTo(&seconds), handle).UIntValue, FF_FAIL);
    EXPECT_EQ(driver.Call(FF_PROCESS_OPENGL, PointerTo(nullptr), handle).UIntValue, FF_FAIL);
    EXPECT_EQ(driver.Call(FF_DEINSTANTIATE_GL, Number(0), handle).UIntValue, FF_FAIL);
  }
  // Null structures.
  for (uint32_t code : {uint32_t(FF_INSTANTIATE_GL), uint32_t(FF_GET_RANGE), uint32_t(FF_GET_PARAMETER_ELEMENT_NAME),
                        uint32_t(FF_GET_PARAMETER_ELEMENT_VALUE), uint32_t(FF_GET_PARAM_DISPLAY_NAME),
                        uint32_t(FF_GET_PARAM_GROUP), uint32_t(FF_GET_THUMBNAIL)}) {
    // These codes take a pointer to a structure, and a null one must fail rather than be read.
    EXPECT_EQ(driver.Call(code, PointerTo(nullptr), nullptr).UIntValue, FF_FAIL) << "code " << code;
  }
  // Out-of-range indices.
  for (uint32_t index : {25u, 26u, 0xFFFFFFFFu}) {
    for (uint32_t code : {uint32_t(FF_GET_PARAMETER_NAME), uint32_t(FF_GET_PARAMETER_DEFAULT),
                          uint32_t(FF_GET_PARAMETER_TYPE), uint32_t(FF_GET_PARAMETER_DISPLAY),
                          uint32_t(FF_GET_NUM_PARAMETER_ELEMENTS)}) {
      EXPECT_EQ(driver.Call(code, Number(index), nullptr).UIntValue, FF_FAIL) << "code " << code << " index " << index;
    }
    // The range request carries the bad index inside its structure instead of as a number.
    GetRangeStruct range{index, {0, 0}};
    EXPECT_EQ(driver.Call(FF_GET_RANGE, PointerTo(&range), nullptr).UIntValue, FF_FAIL);
  }
  // This asks for element 5 of parameter 0. For it to test the label bound, parameter 0 must have
  // fewer than six labels.
  GetParameterElementNameStruct pastLastLabel{0, 5};
  EXPECT_EQ(driver.Call(FF_GET_PARAMETER_ELEMENT_NAME, PointerTo(&pastLastLabel), nullptr).UIntValue, FF_FAIL);
  EXPECT_TRUE(driver.Deinitialise());
}

// In a fresh process, with no GL context and no GL entry point loaded, a whole scan must run:
// any GL call beyond 1.1 would go through a null pointer.
TEST_F(PluginLumiveilListing, ListingMakesNoGLCall) {
  // The threadsafe style runs the death test's body in a newly started copy of the test binary, so
  // it begins without this process's GL context or entry points.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child's exit codes mark where it stopped. 2 means a context or glCreateProgram was present
  // before loading, 3 a failed load, 4 either appearing after the scan, 5 a scan call failing, and
  // 0 success. The empty pattern accepts any stderr.
  EXPECT_EXIT(
      {
        PluginDriver scanner;
        std::string error;
        if (vyr::platform::CurrentGLContext() != nullptr || glCreateProgram != nullptr) std::exit(2);
        if (!scanner.Load(VYRLUMIVEIL_PATH, &error)) std::exit(3);
        vyr::host::PluginIdentity identity;
        vyr::host::PluginExtendedInfo extended;
        std::vector<ParameterInfo> table;
        bool ok = scanner.GetInfo(&identity) && scanner.Initialise() && scanner.GetExtendedInfo(&extended);
        for (uint32_t cap : {5u, 10u, 11u, 16u}) scanner.Capability(cap);
        ok = ok && scanner.GetParameterTable(&table, &error) && table.size() == 25;
        for (uint32_t i = 0; i < table.size(); ++i) scanner.ParameterDisplayText(i, nullptr);
        ok = ok && scanner.Deinitialise();
        if (vyr::platform::CurrentGLContext() != nullptr || glCreateProgram != nullptr) std::exit(4);
        std::exit(ok ? 0 : 5);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
