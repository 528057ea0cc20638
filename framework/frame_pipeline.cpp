/*
 * Runs one effect frame as eight timed stages in a fixed order: stab, fields, hist, pre, state,
 * main, blit and debris. Render reads the parameters and host input into a FrameValues and makes
 * sure the field targets exist. Each stage then reads frame.inputs and adds to it, so later stages
 * see the textures that earlier ones made. Init builds the passes once and leaves out the optional
 * memory, pre and echo passes that the effect does not use. The main pass's destination decides
 * whether the blit stage or the debris stage finishes the frame.
 */
#include "framework/frame_pipeline.h"

#include <algorithm>

#include "framework/fx_base.h"
#include "framework/gpu/frame_state_guard.h"
#include "framework/gpu/full_screen_pass.h"
#include "framework/gpu/picture_sampler.h"
#include "framework/gpu/texture_units.h"
#include "framework/passes/mask_smoothing.h"
#include "framework/gpu/target_clear.h"
#include "framework/passes/motion_uniforms.h"
#include "kit/ffglex/FFGLScopedBindings.h"
#include "kit/ffglqs/FFGLEffect.h"

namespace vyr {

// Host uniform locations are cached per program GL name; a program not seen before gets a new
// default-constructed entry, which is then passed to SendHostUniforms.
void FramePipeline::KitUniforms::SendTo(ffglex::FFGLShader& program) const {
  auto known = std::find_if(programs_.begin(), programs_.end(),
                            [&](const ffglqs::HostUniformLocations& l) { return l.program == program.GetGLID(); });
  if (known == programs_.end()) known = programs_.emplace(programs_.end());
  effect_.SendHostUniforms(program, *known);
}

FramePipeline::FramePipeline(FXBase& effect) : effect_(effect), kitUniforms_(effect) {}

FFResult FramePipeline::Init() {
  const ComposedProgramTexts programs = effect_.ComposedPrograms();
  const StateSettings& state = effect_.GetStateSettings();
  const PreSettings& pre = effect_.GetPreSettings();
  const HistorySettings& history = effect_.GetHistorySettings();

  pictureSampler_ = gpu::MakePictureSampler();
  // Each pass is initialised only when the effect uses it; && stops at the first failure, so later
  // passes stay uninitialised and Init returns FF_FAIL.
  bool ready = pictureSampler_ && (!programs.leanMain || leanMain_.Compile(*programs.leanMain)) && maskPass_.Init() &&
               fieldBlur_.Init() && (!effect_.IsMotionEnabled() || motionField_.Init());
  // The memory, pre and echo passes exist only when their program texts or settings ask for them;
  // every later use tests the optional first.
  if (ready && programs.memory) {
    memory_.emplace(passes::EffectMemory::Settings{state.scale, state.passes});
    ready = memory_->Init(programs.memory->vertex, programs.memory->fragment, effect_.NameMemoryLines());
  }
  if (ready && programs.pre) {
    pre_.emplace(passes::PrePass::Settings{pre.scale, pre.budget, {pre.cellsWidth, pre.cellsHeight}});
    ready = pre_->Init(programs.pre->vertex, programs.pre->fragment, effect_.NamePreLines());
  }
  // With zero history frames echo_ stays empty, and RunHistStage and DrawMainPass skip it.
  if (ready && history.frames >= 1) {
    echo_.emplace(passes::EchoHistory::Settings{history.frames, history.scale, history.interval});
    ready = echo_->Init();
  }
  ready = ready && physics_.Init() && inputStabiliser_.Init() && fieldStabiliser_.Init() &&
          (!effect_.IsGenericInertiaOn() || inertia_.Init());
  return ready ? FF_SUCCESS : FF_FAIL;
}

void FramePipeline::BeginStage(Stage stage) { diagnostics_.StageBegins(int(stage)); }

FFResult FramePipeline::Render(const ProcessOpenGLStruct& hostFrame) {
  FrameValues frame;
  gpu::FrameStateGuard hostState(effect_.GetShader().GetGLID());
  frame.params = ReadFrameParameters(effect_.GetFrameworkParams(), effect_.GetLookMaterial());
  const FrameParameters& params = frame.params;
  const FFGLTextureStruct* first = ffglqs::FirstInput(hostFrame);
  // With no input texture the frame fails before any pass runs or any diagnostic starts.
  if (!first) return FF_FAIL;
  const FFGLTextureStruct& input = *first;
  // A texture without an allocated size has no usable coordinates.
  if (!ffglqs::GetMaxUV(input, &frame.maxUV[0], &frame.maxUV[1])) return FF_FAIL;
  frame.hostInput = input.Handle;
  hostState.ReadPictureThrough(input.Handle, pictureSampler_.Name());
  frame.allocatedWidth = int(input.HardwareWidth);
  frame.allocatedHeight = int(input.HardwareHeight);

  FrameClock& clock = effect_.GetFrameClock();
  const FFGLViewportStruct& lastViewport = effect_.GetViewport();
  // The field grid follows the viewport stored by the effect, while the render size below comes
  // from the host viewport saved by the guard.
  frame.grid = gpu::FieldGrid::ForViewport(int(lastViewport.width), int(lastViewport.height));
  bool rebuilt = false;
  const bool fieldsReady = fields_.Ensure(frame.grid, effect_.IsMotionEnabled(), effect_.IsGenericInertiaOn(), &rebuilt);
  // Rebuilt field targets restart the frame step so that the next step is the default one; this
  // happens even when Ensure then fails.
  if (rebuilt) clock.RestartStep();
  if (!fieldsReady) return FF_FAIL;

  // Only in Person scope does the chosen mask source reach the mask pass; otherwise a fixed mode
  // is used.
  frame.maskMode = params.person ? params.maskSource : 2.0f;

  std::copy(hostState.HostViewport(), hostState.HostViewport() + 4, frame.hostViewport);
  // Elements 2 and 3 of the saved host viewport give the width and height used as the frame's
  // viewport size.
  frame.viewport = {frame.hostViewport[2], frame.hostViewport[3]};
  // Diagnostics start after the viewport is copied and before the first stage boundary.
  diagnostics_.FrameStart();

  frame.renderScale = sizes::RenderScale(params.renderScale, frame.viewport.width, frame.viewport.height);
  frame.renderSize = sizes::RenderSize(frame.viewport.width, frame.viewport.height, frame.renderScale);
  frame.inertiaPreFilter = sizes::InertiaPreFilterWanted(effect_.IsGenericInertiaOn(), frame.renderSize);
  // The previous frame's step, because AdvanceStep runs only partway through the fields stage and
  // the passes before it use the older step.
  frame.previousStep = clock.Step();
  frame.inputs.inputTexture = frame.hostInput;
  frame.inputs.maxUV[0] = frame.maxUV[0];
  frame.inputs.maxUV[1] = frame.maxUV[1];
  frame.inputs.fieldTexel[0] = frame.grid.TexelX();
  frame.inputs.fieldTexel[1] = frame.grid.TexelY();

  // Each BeginStage marks a diagnostics boundary, and the order of these calls sets the stage
  // numbers that are timed.
  BeginStage(Stage::kStab);
  RunStabStage(frame);
  BeginStage(Stage::kFields);
  RunFieldsStage(frame);
  BeginStage(Stage::kHist);
  RunHistStage(frame);
  BeginStage(Stage::kPre);
  RunPreStage(frame);
  BeginStage(Stage::kState);
  RunStateStage(frame);
  BeginStage(Stage::kMain);
  const gpu::RenderTarget* offscreen = nullptr;
  // The destination is chosen inside the main stage's timing, since choosing it may create
  // targets.
  const MainDestination destination = ChooseMainDestination(frame, &offscreen);
  RunMainStage(frame, offscreen);
  BeginStage(Stage::kBlit);
  RunBlitStage(destination);
  BeginStage(Stage::kDebris);
  RunDebrisStage(frame, destination);
  diagnostics_.Report(frame.viewport.width, frame.viewport.height, frame.renderScale);
  return FF_SUCCESS;
}

void FramePipeline::RunStabStage(FrameValues& frame) {
  const FrameParameters& params = frame.params;
  // Reveal needs motion analysis, a motion mode above 0.5 and some motion.
  const bool revealActive = effect_.IsMotionEnabled() && params.motionMode > 0.5f && params.motion > 0.001f;
  frame.revealActive = revealActive;
  // With neither reveal nor Person edge smoothing, both flags are dropped, so the next activation
  // resets the history.
  if (!revealActive && !(params.person && params.edgeSmooth > 0.001f)) {
    stabiliserActive_ = false;
    revealActive_ = false;
    return;
  }
  // A stabiliser or reveal that starts again has no valid history.
  if (!stabiliserActive_) {
    stabilised_.ResetHistory();
    revealPair_.ResetHistory();
  }
  // When reveal starts while the stabiliser stays on, only the reveal history is reset.
  if (revealActive && !revealActive_) revealPair_.ResetHistory();
  stabiliserActive_ = true;
  revealActive_ = revealActive;

  // If the stabilised pair cannot be made, the host input stays the frame's input.
  if (!EnsureStabilisedPair(frame)) return;
  // Reveal's pass and pair are made here on demand; a failure only skips the reveal pass this
  // frame.
  const bool revealReady = revealActive && reveal_.Init() && EnsureRevealPair();

  const ffglex::FFGLScreenQuad& quad = effect_.GetScreenQuad();
  passes::StabiliserPass::Uniforms stabilising;
  stabilising.amin = passes::InputStabiliserAmin(params.edgeSmooth, frame.previousStep);
  std::copy(frame.maxUV, frame.maxUV + 2, stabilising.maxUV);
  inputStabiliser_.Run(quad, frame.hostInput, stabilised_, stabilising);
  // Every later stage reads the stabilised picture instead of the host input.
  frame.inputs.inputTexture = stabilised_.Current().Texture();
  if (revealReady) {
    passes::RevealPass::Uniforms uniforms;
    // Texel sizes are the reciprocal of the stabilised size, for example 1/640 for a width of 640.
    uniforms.texel[0] = 1.0f / float(stabilisedSize_.width);
    uniforms.texel[1] = 1.0f / float(stabilisedSize_.height);
    uniforms.thr = passes::RevealThreshold(params.motionSens);
    uniforms.decay = passes::MotionDecay(params.motionDecay, frame.previousStep);
    reveal_.Run(quad, stabilised_, revealPair_, uniforms);
  }
}

bool FramePipeline::EnsureStabilisedPair(const FrameValues& frame) {
  const sizes::Size2 size = sizes::StabilisedSize(frame.allocatedWidth, frame.allocatedHeight, frame.renderScale,
                                                  frame.renderSize);
  // With the same size and an existing pair there is nothing to do, and the history is kept.
  if (size == stabilisedSize_ && stabilised_.Exists()) return true;
  // The reveal compares stabilised frames, so it follows the pair's size.
  revealPair_.Destroy();
  revealPair_.ResetHistory();
  stabilisedSize_ = size;
  if (!stabilised_.Create(uint32_t(size.width), uint32_t(size.height), GL_RGBA8)) return false;
  // Nearly transparent pixels take their colour from the previous member, even on cold
  // frames; a cleared pair gives them black rather than whatever new textures hold.
  gpu::ClearToTransparent(stabilised_);
  return true;
}

bool FramePipeline::EnsureRevealPair() {
  if (revealPair_.targets[0].Exists()) return true;
  // On failure the reveal history is reset, so a later successful Create starts cold.
  if (revealPair_.Create(uint32_t(stabilisedSize_.width), uint32_t(stabilisedSize_.height), GL_RGBA8)) return true;
  revealPair_.ResetHistory();
  return false;
}

void FramePipeline::RunFieldsStage(FrameValues& frame) {
  const ffglex::FFGLScreenQuad& quad = effect_.GetScreenQuad();
  const GLuint input = frame.inputs.inputTexture;

  passes::MaskPass::Uniforms mask;
  std::copy(frame.maxUV, frame.maxUV + 2, mask.maxUV);
  std::copy(frame.inputs.fieldTexel, frame.inputs.fieldTexel + 2, mask.fieldTexel);
  mask.maskMode = frame.maskMode;
  mask.lumaKey = frame.params.lumaKey;
  // The mask goes into maskWorkA, is blurred horizontally into maskWorkB and vertically back into
  // maskWorkA, and is then stabilised into maskField.
  maskPass_.Run(quad, input, fields_.maskWorkA, mask);
  using Blur = passes::FieldBlurPass::Uniforms;
  fieldBlur_.Run(quad, fields_.maskWorkA.Texture(), fields_.maskWorkB, Blur::Horizontal(frame.grid.TexelX()));
  fieldBlur_.Run(quad, fields_.maskWorkB.Texture(), fields_.maskWorkA, Blur::Vertical(frame.grid.TexelY()));
  fieldStabiliser_.Run(quad, fields_.maskWorkA.Texture(), fields_.maskField,
                       {passes::FieldStabiliserAmin(frame.params.edgeSmooth, frame.previousStep)});

  if (effect_.IsMotionEnabled()) {
    passes::MotionFieldPass::Uniforms motion;
    std::copy(frame.maxUV, frame.maxUV + 2, motion.maxUV);
    std::copy(frame.inputs.fieldTexel, frame.inputs.fieldTexel + 2, motion.fieldTexel);
    motion.sens = frame.params.motionSens;
    motion.decay = passes::MotionDecay(frame.params.motionDecay, frame.previousStep);
    // Reads the same input as the mask: the stabilised picture when the stab stage produced one,
    // else the host input.
    motionField_.Run(quad, input, fields_.motionField, motion);
  }

  // The physics and everything after it use this frame's step; the passes above used the
  // previous one.
  const float dt = effect_.GetFrameClock().AdvanceStep(effect_.GetHostTime());
  passes::PhysicsPass::Uniforms physics;
  std::copy(frame.inputs.fieldTexel, frame.inputs.fieldTexel + 2, physics.fieldTexel);
  physics.dt = dt;
  physics.inertia = frame.params.inertia;
  physics_.Run(quad, fields_.maskField.Current().Texture(), fields_.flowTerms, fields_.flowNeighbours,
               fields_.physics, fields_.spring, physics);
  // The inertia pre-filter runs only when it is wanted at this render size, inertia is positive
  // and its target exists; the aspect is height over width, with the width held at 1 or more.
  if (frame.inertiaPreFilter && physics.inertia > 0.0f && fields_.inertia.Exists()) {
    inertia_.Run(quad, fields_.physics.Current().Texture(), fields_.inertia,
                 {float(frame.viewport.height) / float(std::max(frame.viewport.width, 1))});
  }

  // The effect's hook runs after every analysis pass and before the field textures are placed in
  // frame.inputs.
  effect_.AfterAnalysis();

  frame.inputs.maskField = fields_.maskField.Current().Texture();
  // Without motion analysis the motion field is texture 0.
  frame.inputs.motionField = effect_.IsMotionEnabled() ? fields_.motionField.Current().Texture() : 0;
  frame.inputs.physField = fields_.physics.Current().Texture();
  // Once per frame, before the first program that reads it.
  frame.inputs.beatClock = effect_.GetFrameClock().AdvanceBeat(effect_.GetBarPhase());
}

void FramePipeline::RunHistStage(const FrameValues& frame) {
  if (!echo_) return;
  // The echo history is fed the possibly stabilised input, not the host texture itself.
  echo_->Run(effect_.GetScreenQuad(), frame.viewport, effect_.GetHostTime(), frame.params.delay, frame.inputs.inputTexture,
             frame.maxUV);
}

void FramePipeline::RunPreStage(FrameValues& frame) {
  if (!pre_) return;
  pre_->Run(effect_.GetScreenQuad(), frame.renderSize, kitUniforms_, frame.inputs);
  // The pre result is placed in frame.inputs for the state and main stages.
  frame.inputs.preTex = pre_->Texture();
  frame.inputs.preTexel[0] = pre_->TexelX();
  frame.inputs.preTexel[1] = pre_->TexelY();
}

void FramePipeline::RunStateStage(const FrameValues& frame) {
  if (!memory_) return;
  memory_->Run(effect_.GetScreenQuad(), frame.viewport, effect_.GetHostTime(), kitUniforms_, frame.inputs);
}

FramePipeline::MainDestination FramePipeline::ChooseMainDestination(const FrameValues& frame,
                                                                     const gpu::RenderTarget** offscreen) {
  // With debris the main pass draws into the effect frame at the render size, and the debris
  // stage composes it with the pieces into the output, scaling it on the way.
  if (const gpu::RenderTarget* effectFrame = debris_.BeginFrame(frame.params.debris, frame.renderSize)) {
    *offscreen = effectFrame;
    return MainDestination::kEffectFrame;
  }
  // A reduced scale uses the scaled target only when the blit is ready and the target can be
  // acquired at the render size; the blit stage then draws it.
  if (sizes::IsReducedScale(frame.renderScale) && blit_.EnsureReady() &&
      scaledTarget_.Acquire(uint32_t(frame.renderSize.width), uint32_t(frame.renderSize.height))) {
    *offscreen = &scaledTarget_.Target();
    return MainDestination::kScaledTarget;
  }
  // Also when the blit or the scaled target is missing: full size into the host's framebuffer.
  return MainDestination::kHostFramebuffer;
}

void FramePipeline::RunMainStage(const FrameValues& frame, const gpu::RenderTarget* offscreen) {
  ffglex::FFGLShader& program = MainProgramFor(frame);
  // With no offscreen target the pass draws straight into the host framebuffer over the saved host
  // viewport.
  if (!offscreen) {
    gpu::FullScreenPass pass(gpu::PassScope::HostFramebuffer{frame.hostViewport}, program);
    DrawMainPass(frame, pass, program, false);
    return;
  }
  // The offscreen target is made at the render size.
  gpu::FullScreenPass pass(*offscreen, program);
  // The offscreen target is cleared first, so pixels the program leaves untouched stay
  // transparent.
  gpu::ClearBoundToTransparent();
  DrawMainPass(frame, pass, program, true);
}

ffglex::FFGLShader& FramePipeline::MainProgramFor(const FrameValues& frame) {
  // The lean program is used only when it is ready and this frame needs no relief, reveal or
  // volume; otherwise the effect's full program is used.
  if (leanMain_.IsReady() && !frame.params.reliefOn && !frame.revealActive && !frame.params.volumeOn) return leanMain_;
  return effect_.GetShader();
}

void FramePipeline::DrawMainPass(const FrameValues& frame, gpu::FullScreenPass& textures,
                                 ffglex::FFGLShader& program, bool offscreen) {
  // The kit sent its uniforms to its own program only.
  if (&program != &effect_.GetShader()) kitUniforms_.SendTo(program);
  const float renderSize[2] = {float(frame.renderSize.width), float(frame.renderSize.height)};
  // Offscreen passes receive the render size; passes into the host framebuffer receive null.
  passes::BindEffectInputs(textures, program, frame.inputs, offscreen ? renderSize : nullptr);
  if (effect_.IsGenericInertiaOn()) {
    if (frame.inertiaPreFilter) textures.BindInput(gpu::kInertiaFieldUnit, "inertiaField", fields_.inertia.Texture());
    // fxInertiaPre is set whenever generic inertia is on, so the program reads 0 when the
    // pre-filtered field was not bound.
    program.Set("fxInertiaPre", frame.inertiaPreFilter ? 1.0f : 0.0f);
  }
  // The reveal field is bound whenever its pair exists, even on frames where reveal is inactive.
  if (effect_.IsMotionEnabled() && revealPair_.Current().Exists()) {
    textures.BindInput(gpu::kRevealFieldUnit, "revealField", revealPair_.Current().Texture());
  }
  if (echo_) echo_->BindForMain(textures, program, effect_.GetHostTime());
  if (memory_) memory_->BindForMain(textures, program);
  // The pre texture is bound only once the pre pass has a size.
  if (pre_ && pre_->HasSize()) {
    textures.BindInput(gpu::kPreTexUnit, "preTex", pre_->Texture());
    program.Set("preTexel", pre_->TexelX(), pre_->TexelY());
  }

  effect_.BeforeMainDraw();
  textures.Draw(effect_.GetScreenQuad());
  effect_.AfterMainDraw();
}

void FramePipeline::RunBlitStage(MainDestination destination) {
  // Only the scaled-target path needs the blit; the debris path is finished in the debris stage.
  if (destination != MainDestination::kScaledTarget) return;
  blit_.Run(effect_.GetScreenQuad(), scaledTarget_.Target().Texture());
}

void FramePipeline::RunDebrisStage(const FrameValues& frame, MainDestination destination) {
  if (destination != MainDestination::kEffectFrame) return;
  debris::DebrisFields fields;
  fields.physField = frame.inputs.physField;
  fields.maskField = frame.inputs.maskField;
  fields.motionField = frame.inputs.motionField;
  const ffglex::FFGLScreenQuad& quad = effect_.GetScreenQuad();
  // Debris moves by the frame step that was advanced in the fields stage.
  if (debris_.RunFrame(quad, frame.params.debris, fields, effect_.GetFrameClock().Step(), frame.hostViewport)) return;
  // The pieces could not be drawn (a target not made): the effect alone, as without debris.
  if (blit_.EnsureReady()) blit_.Run(quad, debris_.EffectFrame().Texture());
}

}  // namespace vyr
