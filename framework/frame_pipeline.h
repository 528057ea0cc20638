#pragma once
// The frame pipeline of an FXBase: every framework GL object (internal programs, the memory
// and pre programs, field targets, input-sized pairs, memories, the pooled scaled target)
// and the per-frame schedule of passes. FXBase's Init, Render and Clean hand over to it.
// Construction makes no GL call; GL objects live from Init (or their first use) until the
// pipeline is destroyed (with the context current): every one has an owner among the members.
#include <cstdint>
#include <optional>
#include <vector>

#include "framework/debris/debris_system.h"
#include "framework/frame_parameters.h"
#include "framework/diagnostics/frame_diagnostics.h"
#include "framework/gpu/field_targets.h"
#include "framework/gpu/full_screen_pass.h"
#include "framework/gpu/ping_pong_pair.h"
#include "framework/gpu/shared_target_pool.h"
#include "framework/passes/blit_pass.h"
#include "framework/passes/echo_history.h"
#include "framework/passes/field_blur_pass.h"
#include "framework/passes/field_stabiliser_pass.h"
#include "framework/passes/inertia_pass.h"
#include "framework/passes/input_stabiliser_pass.h"
#include "framework/passes/mask_pass.h"
#include "framework/passes/memory_inputs.h"
#include "framework/passes/memory_pass.h"
#include "framework/passes/motion_field_pass.h"
#include "framework/passes/physics_pass.h"
#include "framework/passes/pre_pass.h"
#include "framework/passes/reveal_pass.h"
#include "framework/sizes/frame_sizes.h"
#include "kit/FFGL.h"
#include "kit/FFGLPluginManager.h"
#include "kit/ffglex/FFGLObject.h"
#include "kit/ffglqs/FFGLPlugin.h"

class FXBase;

namespace vyr {

class FramePipeline {
 public:
  explicit FramePipeline(FXBase& effect);
  FramePipeline(const FramePipeline&) = delete;
  FramePipeline& operator=(const FramePipeline&) = delete;

  // Compiles the internal programs, the memory program and the pre program in their fixed
  // order; FF_FAIL at the first that does not compile. Creates no target.
  FFResult Init();
  // One host frame. FF_FAIL without an input texture or when the field targets cannot be
  // made; nothing is drawn then and every history stays as it was.
  FFResult Render(const ProcessOpenGLStruct& frame);

 private:
  // The eight stages in frame order.
  enum class Stage { kStab, kFields, kHist, kPre, kState, kMain, kBlit, kDebris };

  // Values of one frame, worked out in Render and handed from stage to stage.
  struct FrameValues {
    FrameParameters params;
    GLuint hostInput = 0;
    int allocatedWidth = 0;
    int allocatedHeight = 0;
    float maxUV[2] = {1.0f, 1.0f};
    gpu::FieldGrid grid;
    float maskMode = 0.0f;
    GLint hostViewport[4] = {0, 0, 0, 0};
    sizes::Size2 viewport;
    float renderScale = 1.0f;
    sizes::Size2 renderSize;
    bool inertiaPreFilter = false;
    float previousStep = 1.0f / 60.0f;  // the frame step as it stood when the frame began
    bool revealActive = false;
    passes::EffectInputs inputs;        // inputTexture follows the stabiliser
  };

  // Where the main pass draws.
  enum class MainDestination { kHostFramebuffer, kScaledTarget, kEffectFrame };

  // Sends the kit's host uniforms and parameter values to the programs the kit does not
  // serve: pre, memory and the lean main program; their locations are found on the first
  // send to each program and kept for the pipeline's life.
  class KitUniforms : public passes::HostUniformSender {
   public:
    explicit KitUniforms(FXBase& effect) : effect_(effect) {}
    void SendTo(ffglex::FFGLShader& program) const override;

   private:
    FXBase& effect_;
    mutable std::vector<ffglqs::HostUniformLocations> programs_;
  };

  // Where the stage boundaries of the frame fall; the per-stage GPU timers attach here.
  void BeginStage(Stage stage);

  void RunStabStage(FrameValues& frame);
  // False when the stabilised pair could not be made (the frame goes on with the host input).
  bool EnsureStabilisedPair(const FrameValues& frame);
  // False when the reveal cannot run this frame.
  bool EnsureRevealPair();
  void RunFieldsStage(FrameValues& frame);
  void RunHistStage(const FrameValues& frame);
  void RunPreStage(FrameValues& frame);
  void RunStateStage(const FrameValues& frame);
  // Sets `offscreen` to the target of an offscreen destination.
  MainDestination ChooseMainDestination(const FrameValues& frame, const gpu::RenderTarget** offscreen);
  // `offscreen`: the target the main pass draws into at the render size, cleared first;
  // null draws straight into the host's framebuffer at the host viewport.
  void RunMainStage(const FrameValues& frame, const gpu::RenderTarget* offscreen);
  // Within the main pass's scope; `offscreen` sends the render size as `resolution`.
  void DrawMainPass(const FrameValues& frame, gpu::FullScreenPass& pass, ffglex::FFGLShader& program, bool offscreen);
  // The lean main program when the frame has the relief, the reveal and vol3D off, else the kit's.
  ffglex::FFGLShader& MainProgramFor(const FrameValues& frame);
  void RunBlitStage(MainDestination destination);
  void RunDebrisStage(const FrameValues& frame, MainDestination destination);

  FXBase& effect_;
  KitUniforms kitUniforms_;
  // Every pass reads the host's input through it, whatever filtering the host's texture has.
  ffglex::GLSampler pictureSampler_;
  // The main text without the relief, the reveal and vol3D, compiled by Init next to the kit's
  // main program, so switching them on or off never compiles during a frame.
  ffglex::FFGLShader leanMain_;

  passes::MaskPass maskPass_;
  passes::FieldBlurPass fieldBlur_;
  passes::MotionFieldPass motionField_;
  passes::PhysicsPass physics_;
  passes::InputStabiliserPass inputStabiliser_;
  passes::FieldStabiliserPass fieldStabiliser_;
  passes::InertiaPass inertia_;
  passes::RevealPass reveal_;
  passes::BlitPass blit_;
  // Only for a look that turned them on; made by Init.
  std::optional<passes::EffectMemory> memory_;
  std::optional<passes::PrePass> pre_;
  std::optional<passes::EchoHistory> echo_;

  gpu::FieldTargetSet fields_;
  gpu::PingPongPair stabilised_;
  gpu::PingPongPair revealPair_;
  sizes::Size2 stabilisedSize_;
  bool stabiliserActive_ = false;  // the input stabiliser ran in the previous frame
  bool revealActive_ = false;      // the motion reveal was active in the previous frame
  gpu::PooledTarget scaledTarget_;
  debris::DebrisSystem debris_;
  diagnostics::FrameDiagnostics diagnostics_;
};

}  // namespace vyr
