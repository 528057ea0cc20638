// FXBase's parameter step and settings, on small fixture looks (no GL).
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "framework/fx_base.h"
#include "tests/support/lumiveil_parameters.h"

namespace {

// A look that passes its input through unchanged.
constexpr char kPlainLook[] = "void main() { fragColor = texture(inputTexture, i_uv); }\n";

// Defaults give a look with relief, material 7 and mask kind 0, and no state, pre or echo.
struct LookSetup {
  std::vector<std::string> ownParams;  // declared as ranges 0..1, default 0.5
  bool relief = true;
  int material = 7;
  int maskKind = 0;
  bool state = false;
  bool pre = false;
  // Any other value, negative included, calls EnableHistory with it.
  int echoFrames = 0;  // 0: EnableHistory not called
  std::string source = kPlainLook;
  std::string volume = {};  // the vol3D amount named, none when empty
};

// Settings and own parameters are applied before SetupEffect, so the look's own rows come first
// and the framework rows follow.
class FixtureLook : public FXBase {
 public:
  explicit FixtureLook(const LookSetup& setup) {
    // Gives state scale 0.5 and two passes, as the setup tests expect.
    if (setup.state) EnableState(0.5f, 2);
    if (setup.pre) EnablePre(0.25f);
    // Gives an echo interval of 0.2 s, as the setup tests expect.
    if (setup.echoFrames) EnableHistory(setup.echoFrames, 0.5f, 0.2f);
    for (const std::string& name : setup.ownParams) {
      AddParam(std::make_shared<ffglqs::ParamRange>(name, 0.0f, 1.0f, 0.5f));
    }
    // Names one of the look's parameters, or any other name, as the vol3D amount.
    if (!setup.volume.empty()) SetVolumeParameter(setup.volume);
    SetupEffect(setup.source, setup.relief, setup.material, setup.maskKind);
  }
};

std::vector<std::string> Names(const FXBase& fx) {
  std::vector<std::string> names;
  for (const auto& param : fx.GetParams()) names.push_back(param->GetName());
  return names;
}

// Framework rows that follow the four motion rows and Studio_3D, in the order the plugin shows
// them.
const std::vector<std::string> kFrameworkAfterMotion = {"Debris",      "Collide", "Ground", "Material",
                                                        "Edge_Smooth", "Inertia", "Scope",  "Mask_Source",
                                                        "Luma_Key",    "Render_Scale"};

std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(FXBaseParams, FrameworkRowsWithTheirClassesRangesAndDefaults) {
  // One own range parameter; relief is on and motion is kept.
  FixtureLook fx({{"Glow_Amount"}});
  // The look's one parameter, then the framework's rows as the plugin shows them.
  std::vector<vyr::test::ExpectedParam> rows = {
      {"Glow_Amount", "Glow Amount", "", FF_TYPE_STANDARD, 0, 1, 0.5f, {}}};
  // kLumiveilParams opens with the Lumiveil look's own rows; skipping them leaves the framework
  // rows.
  rows.insert(rows.end(), vyr::test::kLumiveilParams.begin() + vyr::test::kLumiveilLookParamCount,
              vyr::test::kLumiveilParams.end());
  ASSERT_EQ(fx.GetNumParams(), rows.size());
  for (unsigned i = 0; i < rows.size(); ++i) {
    const vyr::test::ExpectedParam& row = rows[i];
    const ffglqs::Param* param = fx.GetParam(i);
    SCOPED_TRACE(row.name);
    EXPECT_EQ(param->GetName(), row.name);
    EXPECT_EQ(param->GetDisplayName(), row.displayName);
    EXPECT_EQ(param->GetGroup(), row.group);
    EXPECT_EQ(param->GetType(), row.type);
    EXPECT_EQ(param->GetRange().min, row.min);
    EXPECT_EQ(param->GetRange().max, row.max);
    EXPECT_EQ(param->GetDefault(), row.defaultValue);
    // Before any host call each value equals its default.
    EXPECT_EQ(param->GetValue(), row.defaultValue);
    // Only option parameters carry element labels.
    if (row.type != FF_TYPE_OPTION) continue;
    ASSERT_EQ(param->GetNumElements(), row.labels.size());
    for (unsigned e = 0; e < row.labels.size(); ++e) EXPECT_EQ(param->GetElementName(e), row.labels[e]);
  }
  // Motion stays on because the look has no Motion_Sens of its own.
  EXPECT_TRUE(fx.IsMotionEnabled());
}

TEST(FXBaseParams, AFrameReadsEveryValueOnceThroughTheHandlesOfItsDeclaration) {
  LookSetup setup;
  setup.ownParams = {"Delay", "Vol"};
  setup.volume = "Vol";
  FixtureLook fx(setup);
  const vyr::FrameworkParams& handles = fx.GetFrameworkParams();
  // The look's own "Delay" and "Vol" are picked up as the delay and volume handles.
  const std::pair<const ffglqs::Param*, const char*> declared[] = {
      {handles.maskSource, "Mask_Source"}, {handles.scope, "Scope"},          {handles.lumaKey, "Luma_Key"},
      {handles.renderScale, "Render_Scale"}, {handles.edgeSmooth, "Edge_Smooth"}, {handles.inertia, "Inertia"},
      {handles.motionMode, "Motion_Mode"}, {handles.motion, "Motion"},        {handles.motionSens, "Motion_Sens"},
      {handles.motionDecay, "Motion_Decay"}, {handles.studio3D, "Studio_3D"}, {handles.material, "Material"},
      {handles.debris, "Debris"},          {handles.collide, "Collide"},      {handles.ground, "Ground"},
      {handles.delay, "Delay"},            {handles.volume, "Vol"}};
  // Each handle is the parameter the host sets by index; a distinct value on every one shows
  // which field of the frame each lands in.
  for (unsigned i = 0; i < fx.GetNumParams(); ++i) fx.SetFloatParameter(i, 0.01f * float(i + 1));
  for (const auto& [handle, name] : declared) {
    SCOPED_TRACE(name);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(handle, fx.FindParam(name));
  }
  // The look material passed here is copied into debris.lookMaterial untouched.
  const vyr::FrameParameters frame = vyr::ReadFrameParameters(handles, 4);
  auto value = [&](const char* name) { return fx.FindParam(name)->GetValue(); };
  EXPECT_EQ(frame.maskSource, value("Mask_Source"));
  // Scope is read as "Person" from 0.5 up; Studio_3D and the volume amount count as on above
  // 0.001.
  EXPECT_EQ(frame.person, value("Scope") >= 0.5f);
  EXPECT_EQ(frame.lumaKey, value("Luma_Key"));
  EXPECT_EQ(frame.renderScale, value("Render_Scale"));
  EXPECT_EQ(frame.edgeSmooth, value("Edge_Smooth"));
  EXPECT_EQ(frame.inertia, value("Inertia"));
  EXPECT_EQ(frame.motionMode, value("Motion_Mode"));
  EXPECT_EQ(frame.motion, value("Motion"));
  EXPECT_EQ(frame.motionSens, value("Motion_Sens"));
  EXPECT_EQ(frame.motionDecay, value("Motion_Decay"));
  EXPECT_EQ(frame.delay, std::optional<float>(value("Delay")));
  EXPECT_EQ(frame.reliefOn, value("Studio_3D") > 0.001f);
  EXPECT_EQ(frame.volumeOn, value("Vol") > 0.001f);
  EXPECT_EQ(frame.debris.material, value("Material"));
  EXPECT_EQ(frame.debris.amount, value("Debris"));
  // Inertia feeds both the frame and the debris settings.
  EXPECT_EQ(frame.debris.inertia, value("Inertia"));
  EXPECT_EQ(frame.debris.collide, value("Collide"));
  EXPECT_EQ(frame.debris.ground, value("Ground"));
  EXPECT_EQ(frame.debris.lookMaterial, 4);
}

TEST(FXBaseParams, ParametersALookLeftOutReadAsOff) {
  struct Case {
    const char* what;
    std::vector<std::string> own;
    std::string volume;
    bool volumeOn;
  };
  // A named amount the look never declared keeps vol3D in use.
  for (const Case& c : {Case{"own motion, no volume", {"Motion_Sens"}, "", false},
                        Case{"volume named, not declared", {}, "Missing", true}}) {
    SCOPED_TRACE(c.what);
    LookSetup setup;
    setup.ownParams = c.own;
    setup.relief = false;
    setup.volume = c.volume;
    FixtureLook fx(setup);
    const vyr::FrameworkParams& handles = fx.GetFrameworkParams();
    EXPECT_EQ(handles.studio3D, nullptr);
    EXPECT_EQ(handles.delay, nullptr);
    const vyr::FrameParameters frame = vyr::ReadFrameParameters(handles, 0);
    EXPECT_FALSE(frame.reliefOn);
    EXPECT_FALSE(frame.delay.has_value());
    EXPECT_EQ(frame.volumeOn, c.volumeOn);
    // Only the first case, whose own Motion_Sens turns motion off, leaves the framework's
    // motionSens unset, and its frame value reads 0.
    if (!fx.IsMotionEnabled()) {
      EXPECT_EQ(handles.motionSens, nullptr) << "the look's own is not the framework's";
      EXPECT_EQ(frame.motionSens, 0.0f);
    }
  }
}

TEST(FXBaseParams, OwnMotionSensRemovesTheFourMotionRows) {
  // An own "Motion_Sens" drops Motion_Mode, Motion, Motion_Sens and Motion_Decay from the
  // framework rows and sets FX_MOTION_REVEAL to 0.
  FixtureLook fx({{"Glow", "Motion_Sens"}});
  EXPECT_EQ(Names(fx), Concat({"Glow", "Motion_Sens", "Studio_3D"}, kFrameworkAfterMotion));
  EXPECT_FALSE(fx.IsMotionEnabled());
  EXPECT_NE(fx.GetFragmentShader().find("#define FX_MOTION_REVEAL 0"), std::string::npos);
  // Each following framework row sits four places earlier than with the motion rows.
  FixtureLook withMotion({{"Glow", "Other"}});
  // From Debris on, index i here matches index i + 4 there, for example Debris at 3 here and at 7
  // with the motion rows.
  for (unsigned i = 3; i < fx.GetNumParams(); ++i) {
    EXPECT_EQ(fx.GetParam(i)->GetName(), withMotion.GetParam(i + 4)->GetName());
  }
}

TEST(FXBaseParams, MotionSensMatchIsCaseSensitive) {
  // "motion_sens" differs only by case, so the framework keeps its four motion rows after it.
  FixtureLook fx({{"motion_sens"}});
  EXPECT_EQ(Names(fx), Concat({"motion_sens", "Motion_Mode", "Motion", "Motion_Sens", "Motion_Decay", "Studio_3D"},
                              kFrameworkAfterMotion));
  EXPECT_TRUE(fx.IsMotionEnabled());
  EXPECT_NE(fx.GetFragmentShader().find("#define FX_MOTION_REVEAL 1"), std::string::npos);
}

TEST(FXBaseParams, WithoutReliefDebrisFollowsMotionDecay) {
  LookSetup setup;
  setup.relief = false;
  FixtureLook fx(setup);
  // Without relief there is no Studio_3D row, so Debris comes right after Motion_Decay and
  // FX_MAKE_3D is 0.
  EXPECT_EQ(Names(fx), Concat({"Motion_Mode", "Motion", "Motion_Sens", "Motion_Decay"}, kFrameworkAfterMotion));
  EXPECT_NE(fx.GetFragmentShader().find("#define FX_MAKE_3D 0"), std::string::npos);
  EXPECT_EQ(fx.GetParamValue("Studio_3D"), 0.0f);  // absent reads as off
}

TEST(FXBaseParams, MaskKindPicksScopeAndMaskSourceDefaults) {
  struct Case {
    int maskKind;
    float scope;       // 0 "Full Frame", 1 "Person"
    float maskSource;  // 0 "Alpha (VyrAlpha)", 1 "Luma Key"
  };
  // Kind 0 gives Person and alpha, 1 gives Person and luma key, 2 gives Full Frame and alpha;
  // kinds 3 and -1 fall back to the same defaults as 0.
  for (Case c : {Case{0, 1, 0}, Case{1, 1, 1}, Case{2, 0, 0}, Case{3, 1, 0}, Case{-1, 1, 0}}) {
    LookSetup setup;
    setup.maskKind = c.maskKind;
    FixtureLook fx(setup);
    EXPECT_EQ(fx.GetParamValue("Scope"), c.scope) << "mask kind " << c.maskKind;
    EXPECT_EQ(fx.GetParamValue("Mask_Source"), c.maskSource) << "mask kind " << c.maskKind;
  }
}

TEST(FXBaseParams, LookMaterialIsClampedToTheMaterialRows) {
  // The look material is clamped into 0..9: -3 becomes 0 and 12 becomes 9.
  for (auto [given, kept] : {std::pair{-3, 0}, {0, 0}, {7, 7}, {9, 9}, {12, 9}}) {
    LookSetup setup;
    setup.material = given;
    EXPECT_EQ(FixtureLook(setup).GetLookMaterial(), kept) << "material " << given;
  }
}

TEST(FXBaseParams, UniformNamesKeepUnderscoresWhileDisplayNamesShowSpaces) {
  FixtureLook fx({{"Volume_3D"}});
  EXPECT_EQ(fx.GetParam(0)->GetDisplayName(), "Volume 3D");
  const std::string source = fx.BuildFragmentSource(fx.GetFragmentShader());
  // Uniforms are declared under the underscore names, the look's own and the framework's alike.
  for (const char* uniform : {"uniform float Volume_3D;\n", "uniform float Edge_Smooth;\n",
                              "uniform float Luma_Key;\n", "uniform float Render_Scale;\n"}) {
    EXPECT_NE(source.find(uniform), std::string::npos) << uniform;
  }
  // Display names with spaces never reach the shader source.
  EXPECT_EQ(source.find("Edge Smooth"), std::string::npos);
  // Quiet display names: the host has no events to collect.
  GetParamEventsStruct poll{0, nullptr};
  // With display names that never change, polling finds no event.
  ASSERT_EQ(fx.ConsumeParamEvents(&poll), FF_SUCCESS);
  EXPECT_EQ(poll.numEvents, 0u);
}

TEST(FXBaseParams, ParamValueLooksUpTheExactName) {
  FixtureLook fx({{"Glow"}});
  ASSERT_EQ(fx.SetFloatParameter(0, 0.25f), FF_SUCCESS);
  EXPECT_EQ(fx.GetParamValue("Glow"), 0.25f);
  // The lookup is exact: "glow" and an unknown name both read 0.
  EXPECT_EQ(fx.GetParamValue("glow"), 0.0f);
  // Inertia reads 1 at its default.
  EXPECT_EQ(fx.GetParamValue("Inertia"), 1.0f);
  EXPECT_EQ(fx.GetParamValue("No_Such"), 0.0f);
  // "Material" 11 is the last label, "Digital".
  const unsigned material = 1 + 4 + 1 + 3;
  ASSERT_EQ(fx.GetParam(material)->GetName(), "Material");
  ASSERT_EQ(fx.SetFloatParameter(material, 11.0f), FF_SUCCESS);
  EXPECT_EQ(fx.GetParam(material)->DisplayText(), "Digital");
}

TEST(FXBaseSetup, ComposesOnlyTheProgramsTheSettingsTurnOn) {
  LookSetup plain;
  FixtureLook fx(plain);
  // A plain look composes only the main program, which holds fxMainVyr, and runs generic inertia.
  EXPECT_NE(fx.GetFragmentShader().find("void fxMainVyr()"), std::string::npos);
  EXPECT_TRUE(fx.GetMemoryText().empty());
  EXPECT_TRUE(fx.GetPreText().empty());
  EXPECT_FALSE(fx.GetStateSettings().on);
  EXPECT_FALSE(fx.GetPreSettings().on);
  EXPECT_EQ(fx.GetHistorySettings().frames, 0);
  EXPECT_TRUE(fx.IsGenericInertiaOn());

  LookSetup all;
  all.state = all.pre = true;
  all.echoFrames = 2;
  all.source = std::string("// keeps its own inertia\n") + kPlainLook;
  FixtureLook full(all);
  // rfind with position 0 tests that each side program begins with its own define line.
  EXPECT_EQ(full.GetMemoryText().rfind("#define FX_STATE 1\n", 0), 0u);
  EXPECT_EQ(full.GetPreText().rfind("#define FX_PRE 1\n", 0), 0u);
  // With state, pre, echo and a source that opens with the own-inertia comment, generic inertia is
  // off.
  EXPECT_FALSE(full.IsGenericInertiaOn());
  // The main shader begins with the generic-inertia define followed by the relief define.
  EXPECT_EQ(full.GetFragmentShader().rfind("#define FX_GENERIC_INERTIA 0\n#define FX_MAKE_3D 1\n", 0), 0u);
  EXPECT_TRUE(full.GetStateSettings().on);
  EXPECT_EQ(full.GetStateSettings().scale, 0.5f);
  EXPECT_EQ(full.GetStateSettings().passes, 2);
  EXPECT_EQ(full.GetPreSettings().scale, 0.25f);
  EXPECT_EQ(full.GetPreSettings().budget, 1036800.0);
  EXPECT_EQ(full.GetPreSettings().cellsWidth, 0);
  EXPECT_EQ(full.GetHistorySettings().frames, 2);
  EXPECT_EQ(full.GetHistorySettings().interval, 0.2f);
}

TEST(FXBaseSetup, EchoFramesStayWithinOneToFour) {
  // Echo frames are clamped into 1..4, so -2 keeps 1 and 9 keeps 4.
  for (auto [given, kept] : {std::pair{-2, 1}, {1, 1}, {4, 4}, {9, 4}}) {
    LookSetup setup;
    setup.echoFrames = given;
    EXPECT_EQ(FixtureLook(setup).GetHistorySettings().frames, kept) << "echo frames " << given;
  }
}

TEST(FXBaseSetup, DefaultsBeforeAnySetting) {
  FixtureLook fx(LookSetup{});
  // Without EnableState the state runs at full scale with one pass.
  EXPECT_EQ(fx.GetStateSettings().scale, 1.0f);
  EXPECT_EQ(fx.GetStateSettings().passes, 1);
  EXPECT_EQ(fx.GetPreSettings().scale, 0.5f);
  EXPECT_EQ(fx.GetHistorySettings().scale, 0.5f);
  EXPECT_EQ(fx.GetHistorySettings().interval, 0.1f);
  // One input, no more and no less.
  EXPECT_EQ(fx.GetMinInputs(), 1u);
  EXPECT_EQ(fx.GetMaxInputs(), 1u);
  // The frame clock steps 1/60 s by default.
  EXPECT_FLOAT_EQ(fx.GetFrameClock().Step(), 1.0f / 60.0f);
}

}  // namespace
