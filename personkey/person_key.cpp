/*
 * Runs the plugin's work for each frame. The constructor registers one host parameter per row of
 * PersonKeyParameters, and Init sets the main program's sampler units and builds every pass and
 * the first network. Render takes a clipped copy of the host's input and hands it to Key. Key
 * checks for a cut, then gets a probability texture from the stage mode or from this frame's
 * scheduled network share, steadies and optionally refines it through PersonMatte, and draws the
 * main program onto the host's framebuffer. probability_ lasts across frames, so a frame whose
 * share finishes no answer still keys with the last finished one.
 */
#include "personkey/person_key.h"

#include <string>

#include "framework/gpu/frame_state_guard.h"
#include "framework/gpu/pass_scope.h"
#include "framework/gpu/picture_sampler.h"
#include "framework/gpu/texture_units.h"
#include "glsl/kKeyMain.h"
#include "glsl/kMatteCommon.h"
#include "personkey/model_table.h"

namespace {

using vyr::personkey::kParameterCount;
using vyr::personkey::ParameterRow;

// Sampler units of the main program: Init sets the sampler uniforms to these numbers and Key binds
// textures to the same numbers, so the two must change together.
constexpr unsigned kInputUnit = 0;
constexpr unsigned kSteadyStatsUnit = 1;
constexpr unsigned kCoefficientsUnit = 2;
constexpr unsigned kNetworkAnswerUnit = 3;

vyr::personkey::stage::StagePicture StagePictureOf(const FFGLTextureStruct& input, float maxU, float maxV) {
  vyr::personkey::stage::StagePicture picture;
  picture.texture = input.Handle;
  picture.maxUV[0] = maxU;
  picture.maxUV[1] = maxV;
  // Half a texel of the allocated texture, not the visible part: a 1920-wide picture in a
  // 2048-wide texture gives 0.5/2048.
  picture.halfTexel[0] = 0.5f / float(input.HardwareWidth);
  picture.halfTexel[1] = 0.5f / float(input.HardwareHeight);
  // The aspect comes from the visible size, not the hardware size.
  picture.aspect = float(input.Width) / float(input.Height);
  return picture;
}

}  // namespace

VYR_PersonKey::VYR_PersonKey() {
  const auto& rows = vyr::personkey::PersonKeyParameters();
  for (int i = 0; i < kParameterCount; ++i) {
    const ParameterRow& row = rows[size_t(i)];
    // Rows without labels become 0..1 sliders; rows with labels become option lists whose default
    // is the row's defaultValue taken as a label index.
    if (row.labels.empty()) {
      params_[size_t(i)] = std::make_shared<ffglqs::ParamRange>(row.name, 0.0f, 1.0f, row.defaultValue, row.group);
    } else {
      params_[size_t(i)] = std::make_shared<ffglqs::ParamOption>(row.name, row.labels, unsigned(row.defaultValue),
                                                                 row.group);
    }
    params_[size_t(i)]->SetDisplayName(row.displayName);
    AddParam(params_[size_t(i)]);
  }
  // The main program is the shared matte code followed by the key's main function.
  SetFragmentShader(std::string(vyr::glsl::kMatteCommon) + vyr::glsl::kKeyMain);
}

FFResult VYR_PersonKey::Init() {
  // The main program's units are its own state: set once, not every frame.
  ffglex::FFGLShader& shader = GetShader();
  shader.Set("inputTexture", int(kInputUnit));
  shader.Set("steadyStats", int(kSteadyStatsUnit));
  shader.Set("guideCoefficients", int(kCoefficientsUnit));
  shader.Set("networkAnswer", int(kNetworkAnswerUnit));
  limits_ = vyr::gpu::PlanningLimits();
  pictureSampler_ = vyr::gpu::MakePictureSampler();
  // The first network is built here, not in the first frame: compiling takes a while.
  return pictureSampler_ && matte_.Init() && signature_.Init() && motion_.Init() && answerMotion_.Init() &&
                 stage_.Init() && SelectedNetwork()
             ? FF_SUCCESS
             : FF_FAIL;
}

void VYR_PersonKey::Clean() {
  networks_.Reset();
  stage_.Clean();
  matte_.Clean();
  signature_.Clean();
  clipped_.Clean();
  motion_.Clean();
  answerMotion_.Clean();
  cuts_.Forget();
  pictureSampler_.Reset();
  // keyedModel_ = -1 matches no model, so the next Key call starts a fresh history whichever model
  // is selected.
  probability_ = 0;
  keyedModel_ = -1;
  schedule_.Restart();
}

vyr::network::PersonNetwork* VYR_PersonKey::SelectedNetwork() {
  using namespace vyr::personkey;
  const int model = int(params_[kModel]->GetValue());
  // Every pose model is mapped to the same "Full Body" network, so switching between pose models
  // selects no new network.
  return networks_.Select(IsPoseModel(model) ? ModelIndex("Full Body") : model, limits_);
}

GLuint VYR_PersonKey::StageMatte(const FFGLTextureStruct& input, float maxU, float maxV,
                                 vyr::network::PersonNetwork* selfie) {
  using namespace vyr::personkey;
  stage::StageKey::Frame frame;
  frame.picture = StagePictureOf(input, maxU, maxV);
  // The option index 0..3 becomes 1..4 performers.
  frame.lite = int(params_[kModel]->GetValue()) == ModelIndex("Stage Lite");
  frame.performers = int(params_[kPerformers]->GetValue()) + 1;
  return stage_.Run(GetScreenQuad(), frame, limits_, selfie);
}

FFResult VYR_PersonKey::Render(const ProcessOpenGLStruct& frame) {
  const FFGLTextureStruct* hostInput = ffglqs::FirstInput(frame);
  float maxU = 0.0f, maxV = 0.0f;
  // Fails before any GL state is touched when there is no input or its visible part is empty.
  if (!hostInput || !ffglqs::GetMaxUV(*hostInput, &maxU, &maxV) || maxU <= 0.0f || maxV <= 0.0f) return FF_FAIL;
  vyr::gpu::FrameStateGuard hostState(GetShader().GetGLID());
  FFGLTextureStruct input;
  // maxU and maxV are read again from the clipped copy, replacing the host texture's values.
  if (!clipped_.Take(GetScreenQuad(), *hostInput, &input) || !ffglqs::GetMaxUV(input, &maxU, &maxV)) return FF_FAIL;
  hostState.ReadPictureThrough(input.Handle, pictureSampler_.Name());
  return Key(input, maxU, maxV);
}

FFResult VYR_PersonKey::Key(const FFGLTextureStruct& input, float maxU, float maxV) {
  using namespace vyr::personkey;
  vyr::network::PersonNetwork* network = SelectedNetwork();
  if (!network) return FF_FAIL;
  const int model = int(params_[kModel]->GetValue());
  // The history is dropped before the cut check, so a model change and a cut in the same frame
  // both start afresh.
  if (model != keyedModel_) {
    // The other model's grid has another size: its answer starts a new history.
    StartAfresh();
    keyedModel_ = model;
  }
  RestartOnCut(input, maxU, maxV);
  const bool stage = IsPoseModel(model);
  if (stage) {
    probability_ = StageMatte(input, maxU, maxV, network);
  } else if (!RunNetwork(*network, input, maxU, maxV)) {
    return FF_FAIL;
  }
  // No texture means neither the stage mode nor any finished answer gave a matte; the schedule
  // restarts so the next frame does a whole answer.
  if (probability_ == 0) {
    schedule_.Restart();
    return FF_FAIL;
  }

  const float refinement = params_[kEdgeRefinement]->GetValue();
  PersonMatte::Frame matteFrame;
  matteFrame.stats.picture = input.Handle;
  matteFrame.stats.maxUV[0] = maxU;
  matteFrame.stats.maxUV[1] = maxV;
  matteFrame.stats.halfTexel[0] = 0.5f / float(input.HardwareWidth);
  matteFrame.stats.halfTexel[1] = 0.5f / float(input.HardwareHeight);
  matteFrame.stats.networkMatte = probability_;
  matteFrame.stats.smoothing = params_[kSmoothing]->GetValue();
  // A stage matte is made anew each frame, so no motion is passed to move it.
  matteFrame.stats.answerMotion = stage ? 0 : answerMotion_.Shown();
  matteFrame.stats.frameMotion = stage ? 0 : motion_.Motion();
  matteFrame.gridWidth = stage ? stage_.GridWidth() : network->InputWidth();
  matteFrame.gridHeight = stage ? stage_.GridHeight() : network->InputHeight();
  // The slider value is used here only as on or off.
  matteFrame.refine = refinement > 0.0f;
  if (!matte_.Update(GetScreenQuad(), matteFrame)) return FF_FAIL;

  // The Tracks view replaces the keyed output, so the main program is not drawn on this path; the
  // fourth value of the host's viewport is passed along.
  if (stage && ViewChoice(int(params_[kView]->GetValue())) == ViewChoice::Tracks) {
    stage_.DrawTracksView(GetScreenQuad(), StagePictureOf(input, maxU, maxV),
                          vyr::gpu::FrameStateGuard::Running()->HostViewport()[3]);
    return FF_SUCCESS;
  }
  // Back on the host's framebuffer and viewport, with the main program current.
  vyr::gpu::PassScope output(vyr::gpu::PassScope::HostFramebuffer{});
  ffglex::FFGLShader& shader = GetShader();
  shader.Set("maxUV", maxU, maxV);
  // Maps texture coordinates to the visible frame: with maxU 0.75, u = 0.75 becomes 0.75 / 0.75 =
  // 1.
  shader.Set("frameFromInput", 1.0f / maxU, 1.0f / maxV);
  shader.Set("inputTexel", 1.0f / float(input.HardwareWidth), 1.0f / float(input.HardwareHeight));
  shader.Set("refined", matteFrame.refine ? 1.0f : 0.0f);
  output.BindTexture(kInputUnit, input.Handle);
  output.BindTexture(kSteadyStatsUnit, matte_.SteadyStats());
  output.BindTexture(kCoefficientsUnit, matte_.GuideCoefficients());
  output.BindTexture(kNetworkAnswerUnit, probability_);
  GetScreenQuad().Draw();
  return FF_SUCCESS;
}

void VYR_PersonKey::RestartOnCut(const FFGLTextureStruct& input, float maxU, float maxV) {
  // The signature is read every frame, so the cut detector always compares consecutive frames.
  if (!cuts_.IsCut(signature_.Read(GetScreenQuad(), input.Handle, maxU, maxV))) return;
  StartAfresh();
  // Besides the network history, a cut also restarts the stage mode's tracking.
  stage_.Restart();
}

void VYR_PersonKey::StartAfresh() {
  schedule_.Restart();
  matte_.ResetHistory();
  motion_.Forget();
  answerMotion_.Restart();
}

bool VYR_PersonKey::RunNetwork(vyr::network::PersonNetwork& network, const FFGLTextureStruct& input, float maxU,
                               float maxV) {
  using namespace vyr::personkey;
  // The option index 0..3 becomes an interval of 1..4 frames.
  const NetworkSchedule::Share share = schedule_.ThisFrame(int(params_[kNetworkRate]->GetValue()) + 1);
  if (share.starts) network.StartAnswer();
  // A zero answer leaves probability_ at the last finished answer.
  const GLuint answer = network.Continue(input.Handle, maxU, maxV, share.workDone);
  if (answer) probability_ = answer;
  // Motion is measured every frame, including frames where no answer finishes, so a carried answer
  // keeps being moved; Step learns whether an answer started and whether one finished this frame.
  if (!motion_.Update(GetScreenQuad(), input.Handle, maxU, maxV, int(input.Width), int(input.Height))) return false;
  return answerMotion_.Step(GetScreenQuad(), motion_.Motion(), motion_.Width(), motion_.Height(), share.starts,
                            answer != 0);
}
