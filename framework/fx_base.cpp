/*
 * FXBase gathers a look's settings and parameters while the look is being constructed, composes
 * the program texts once in SetupEffect, and hands the kit's GL hooks to a FramePipeline it owns.
 * The Enable calls must come before SetupEffect, because composition reads state_.on, pre_.on and
 * motionEnabled_ at that moment. The main text goes to the kit, while the lean, memory and pre
 * texts are only stored; ComposedPrograms builds their full sources from them on each call. Clean
 * replaces the pipeline, so the next Init starts with no GL object, size or history.
 */
#include "framework/fx_base.h"

#include <algorithm>

#include "framework/compose/effect_composition.h"
#include "framework/frame_pipeline.h"
#include "framework/glsl/program_libraries.h"

namespace {

using ffglqs::ParamOption;
using ffglqs::ParamRange;

// The last look material row; SetupEffect clamps into 0 to 9, so 12 becomes 9 and -1 becomes 0.
constexpr int kLastMaterialRow = 9;

// Takes a copy and turns every underscore into a space, so "Motion_Sens" is shown as "Motion
// Sens".
std::string WithSpaces(std::string name) {
  std::replace(name.begin(), name.end(), '_', ' ');
  return name;
}

// The map is moved into the lambda, so the namer owns it and stays usable after the caller's map
// is gone; each call returns the map's description of that line.
ffglex::SourceLineNamer NamePieces(vyr::compose::SourceMap map) {
  return [map = std::move(map)](int line) { return map.Describe(line); };
}

}  // namespace

// The pipeline keeps a reference only; it touches the effect from Init on.
FXBase::FXBase() : pipeline_(std::make_unique<vyr::FramePipeline>(*this)) {}

FXBase::~FXBase() = default;

void FXBase::EnableState(float memoryScale, int memoryPasses) {
  state_.on = true;
  state_.scale = memoryScale;
  state_.passes = memoryPasses;
}

void FXBase::EnablePre(float preScale, double preBudget, int cellsWidth, int cellsHeight) {
  pre_.on = true;
  pre_.scale = preScale;
  pre_.budget = preBudget;
  pre_.cellsWidth = cellsWidth;
  pre_.cellsHeight = cellsHeight;
}

void FXBase::EnableHistory(int echoFrames, float echoScale, float echoInterval) {
  // An echoFrames of 0 still gives 1 frame, because calling this turns the history on; 7 gives 4.
  history_.frames = std::clamp(echoFrames, 1, 4);
  history_.scale = echoScale;
  history_.interval = echoInterval;
}

void FXBase::SetupEffect(const std::string& lookSource, bool reliefRequest, int lookMaterial, int maskKind) {
  // This must run first: it sets motionEnabled_, which features.motionParameters reads below.
  DeclareFrameworkParams(reliefRequest, maskKind);
  lookMaterial_ = std::clamp(lookMaterial, 0, kLastMaterialRow);

  vyr::compose::ComposeFeatures features;
  features.relief = reliefRequest;
  features.motionParameters = motionEnabled_;
  features.memory = state_.on;
  features.pre = pre_.on;
  // The volume parameter must be named before this call; setting it later changes nothing here.
  features.volumeParameter = !volumeParameter_.empty();
  vyr::compose::ComposedPrograms programs =
      vyr::compose::ComposePrograms(lookSource, features, vyr::glsl::FrameworkLibraries());
  // Only the main text reaches the kit now. The other texts are kept and compiled later by the
  // pipeline, through ComposedPrograms.
  SetFragmentShader(std::move(programs.main), NamePieces(std::move(programs.mainMap)));
  leanMainText_ = std::move(programs.leanMain);
  memoryText_ = std::move(programs.memory);
  preText_ = std::move(programs.pre);
  memoryMap_ = std::move(programs.memoryMap);
  preMap_ = std::move(programs.preMap);
  genericInertia_ = programs.genericInertia;
}

void FXBase::DeclareFrameworkParams(bool reliefRequest, int maskKind) {
  vyr::FrameworkParams& params = frameworkParams_;
  // The look's own, found once: the framework declares neither.
  params.delay = FindParam("Delay");
  params.volumeNamed = !volumeParameter_.empty();
  params.volume = params.volumeNamed ? FindParam(volumeParameter_) : nullptr;
  // A look with its own "Motion_Sens" does its own motion: no framework motion at all.
  motionEnabled_ = FindParam("Motion_Sens") == nullptr;
  if (motionEnabled_) {
    params.motionMode = Declare(std::make_shared<ParamOption>(
        "Motion_Mode", std::vector<std::string>{"No Motion", "Motion"}, 0, "Motion Reveal"));
    params.motion = Declare(std::make_shared<ParamRange>("Motion", 0.0f, 1.0f, 1.0f, "Motion Reveal"));
    params.motionSens = Declare(std::make_shared<ParamRange>("Motion_Sens", 0.0f, 1.0f, 0.6f, "Motion Reveal"));
    params.motionDecay = Declare(std::make_shared<ParamRange>("Motion_Decay", 0.0f, 0.99f, 0.92f, "Motion Reveal"));
  }
  if (reliefRequest) {
    params.studio3D = Declare(std::make_shared<ParamRange>("Studio_3D", 0.0f, 1.0f, 0.0f, "Relief"));
  }
  params.debris = Declare(std::make_shared<ParamRange>("Debris", 0.0f, 1.0f, 0.35f, "Debris"));
  params.collide = Declare(std::make_shared<ParamRange>("Collide", 0.0f, 1.0f, 1.0f, "Debris"));
  params.ground = Declare(std::make_shared<ParamRange>("Ground", 0.0f, 1.0f, 1.0f, "Debris"));
  params.material = Declare(std::make_shared<ParamOption>(
      "Material",
      std::vector<std::string>{"None", "Auto", "Fragment", "Solid", "Leaf Paper", "Water", "Viscous", "Gas Fire",
                               "Light", "Sparks", "Sand Dust", "Digital"},
      0, "Debris"));
  params.edgeSmooth = Declare(std::make_shared<ParamRange>("Edge_Smooth", 0.0f, 1.0f, 0.8f, "Mask"));
  params.inertia = Declare(std::make_shared<ParamRange>("Inertia", 0.0f, 2.0f, 1.0f, "Debris"));
  // "Full Frame" is the default only for kMaskFullFrame. "Luma Key" is the Mask_Source default
  // only for kMaskFromLumaKey, so kMaskFullFrame keeps the alpha source.
  params.scope = Declare(std::make_shared<ParamOption>("Scope", std::vector<std::string>{"Full Frame", "Person"},
                                                       maskKind == vyr::kMaskFullFrame ? 0 : 1, "Mask"));
  params.maskSource =
      Declare(std::make_shared<ParamOption>("Mask_Source", std::vector<std::string>{"Alpha (VyrAlpha)", "Luma Key"},
                                            maskKind == vyr::kMaskFromLumaKey ? 1 : 0, "Mask"));
  params.lumaKey = Declare(std::make_shared<ParamRange>("Luma_Key", 0.0f, 1.0f, 0.12f, "Mask"));
  params.renderScale = Declare(std::make_shared<ParamOption>(
      "Render_Scale", std::vector<std::string>{"Auto", "Full", "75%", "50%"}, 0, "Performance"));

  // Display names are set quietly: the host reads them with the list, no event needed.
  for (unsigned i = 0; i < GetNumParams(); ++i) SetParamDisplayName(i, WithSpaces(GetParam(i)->GetName()), false);
}

namespace vyr {

// Main comes first, then whichever of lean main, memory and pre are present, in that order. The
// pointers point into this object and are valid only while it lives.
std::vector<const ffglex::ProgramText*> ComposedProgramTexts::All() const {
  std::vector<const ffglex::ProgramText*> all = {&main};
  for (const std::optional<ffglex::ProgramText>* text : {&leanMain, &memory, &pre})
    if (*text) all.push_back(&**text);
  return all;
}

}  // namespace vyr

vyr::ComposedProgramTexts FXBase::ComposedPrograms() const {
  vyr::ComposedProgramTexts programs;
  programs.main = MainProgramText();
  const std::string vertex = GetVertexShaderCode();
  // Lean main is built only when composition gave a lean text; memory and pre depend only on their
  // settings' on flags.
  if (!leanMainText_.empty()) programs.leanMain = {{"lean main", vertex, BuildFragmentSource(leanMainText_)}};
  if (state_.on) programs.memory = {{"memory", vertex, BuildFragmentSource(memoryText_)}};
  if (pre_.on) programs.pre = {{"pre", vertex, BuildFragmentSource(preText_)}};
  return programs;
}

ffglex::SourceLineNamer FXBase::NameMemoryLines() const { return NameFragmentLines(NamePieces(memoryMap_)); }

ffglex::SourceLineNamer FXBase::NamePreLines() const { return NameFragmentLines(NamePieces(preMap_)); }

FFResult FXBase::Init() { return pipeline_->Init(); }

FFResult FXBase::Render(const ProcessOpenGLStruct& frame) { return pipeline_->Render(frame); }

// A fresh pipeline holds no GL object, size, history or failed compile; the old one's owners
// free its objects now, while the context is current.
void FXBase::Clean() {
  pipeline_.reset();
  pipeline_ = std::make_unique<vyr::FramePipeline>(*this);
}

float FXBase::GetParamValue(const std::string& name) const {
  const ffglqs::Param* param = FindParam(name);
  return param ? param->GetValue() : 0.0f;
}
