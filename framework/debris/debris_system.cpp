/*
 * Runs debris for one effect instance each frame. BeginFrame checks the parameters; Prepare then
 * builds the programs once, acquires the pooled effect frame at the render size and makes the
 * piece state when absent. RunFrame advances the clock and picks the material. It then runs
 * physics and the atlas pass, flips the state, and hands the new state with the effect frame to
 * the render pass.
 */
#include "framework/debris/debris_system.h"

namespace vyr::debris {

bool DebrisSystem::Wanted(const DebrisParameters& parameters) {
  // Example: amount 0.001 is off and 0.0011 is on; a material option that rounds to 0 is off.
  return RoundedMaterialOption(parameters.material) != 0 && !(parameters.amount <= 0.001f);
}

const gpu::RenderTarget* DebrisSystem::BeginFrame(const DebrisParameters& parameters, sizes::Size2 renderSize) {
  if (!Wanted(parameters)) return nullptr;
  return Prepare(renderSize) ? &effectFrame_.Target() : nullptr;
}

bool DebrisSystem::EnsurePrograms() {
  if (physics_.IsReady() && atlas_.IsReady() && render_.IsReady()) return true;
  if (programsFailed_) return false;
  // A failing Init stops the later ones. All three are cleaned so none stays half ready, and
  // programsFailed_ stops a rebuild attempt on every frame.
  if (physics_.Init() && atlas_.Init() && render_.Init()) return true;
  physics_.Clean();
  atlas_.Clean();
  render_.Clean();
  programsFailed_ = true;
  return false;
}

bool DebrisSystem::Prepare(sizes::Size2 renderSize) {
  if (renderSize.width <= 0 || renderSize.height <= 0) return false;
  if (!EnsurePrograms()) return false;
  if (!effectFrame_.Acquire(uint32_t(renderSize.width), uint32_t(renderSize.height))) {
    return false;
  }
  if (renderSize == recordedSize_ && state_.Exists()) return true;
  // The pieces outlive size changes; only the effect frame follows the render size.
  if (!state_.Exists() && !state_.Create()) return false;
  recordedSize_ = renderSize;
  return true;
}

bool DebrisSystem::RunFrame(const ffglex::FFGLScreenQuad& quad, const DebrisParameters& parameters,
                            const DebrisFields& fields, float dt, const GLint hostViewport[4]) {
  const gpu::RenderTarget& effectFrame = effectFrame_.Target();
  // A target under one pixel high falls back to 1.7778 rather than dividing by zero.
  const float aspect =
      effectFrame.Height() < 1 ? 1.7778f : float(effectFrame.Width()) / float(effectFrame.Height());
  clock_.Advance(dt);
  const int row = DebrisMaterialRow(RoundedMaterialOption(parameters.material), parameters.lookMaterial);
  const DebrisMaterial& material = DebrisMaterials()[size_t(row)];

  DebrisPhysicsPass::Inputs inputs;
  inputs.effectFrame = effectFrame.Texture();
  inputs.physField = fields.physField;
  inputs.maskField = fields.maskField;
  inputs.motionField = fields.motionField;
  DebrisPhysicsPass::Uniforms uniforms;
  uniforms.dt = dt;
  uniforms.amount = parameters.amount;
  uniforms.inertia = parameters.inertia;
  uniforms.seed = clock_.Seed();
  uniforms.aspect = aspect;
  uniforms.collide = parameters.collide;
  uniforms.ground = parameters.ground;
  physics_.Run(quad, inputs, state_, uniforms, material);
  atlas_.Run(quad, effectFrame.Texture(), state_, {aspect});
  // After the flip, the copies both passes just wrote become current, and those are what the
  // render inputs below read.
  state_.Flip();

  DebrisRenderInputs render;
  render.effectFrame = &effectFrame;
  render.atlas = state_.CurrentAtlas().Texture();
  for (int s = 0; s < kStateTextureCount; ++s) render.state[s] = state_.Current(s).Texture();
  render.lastDt = dt;
  render.aspect = aspect;
  render.ptime = clock_.Ptime();
  render.material = &material;
  return render_.Run(quad, render, hostViewport);
}

}  // namespace vyr::debris
