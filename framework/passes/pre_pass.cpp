/*
 * Renders the look's pre-pass into one target whose size PreSize derives from the render size,
 * scale, budget and cell settings. Run recreates the target whenever that size changes and draws
 * only when both the target and the program are ready. TexelX() and TexelY() are sent as
 * `preTexel`.
 */
#include "framework/passes/pre_pass.h"

#include <utility>

#include "framework/gpu/full_screen_pass.h"

namespace vyr::passes {

bool PrePass::Init(const std::string& vertexShader, const std::string& fragmentShader,
                   ffglex::SourceLineNamer fragmentLines) {
  program_.SetFragmentLineNamer(std::move(fragmentLines));
  return program_.Compile(vertexShader, fragmentShader);
}

void PrePass::Clean() {
  program_.FreeGLResources();
  target_.Destroy();
  size_ = {};
}

bool PrePass::EnsureTarget(sizes::Size2 wanted) {
  // Unlike EffectMemory::EnsureTargets, this returns true when the target already fits and false
  // only when creation fails; a new target is not cleared here.
  if (wanted == size_ && target_.Exists()) return true;
  target_.Destroy();
  size_ = {};
  // Per-cell data is read exactly, so it keeps full float precision.
  const GLenum format = settings_.cells.width > 0 ? GL_RGBA32F : GL_RGBA16F;
  if (!target_.Create(uint32_t(wanted.width), uint32_t(wanted.height), format)) return false;
  size_ = wanted;
  return true;
}

void PrePass::Run(const ffglex::FFGLScreenQuad& quad, sizes::Size2 renderSize, const HostUniformSender& host,
                  const EffectInputs& inputs) {
  if (!EnsureTarget(sizes::PreSize(renderSize, settings_.scale, settings_.budget, settings_.cells))) return;
  if (!program_.IsReady()) return;
  const float resolution[2] = {float(renderSize.width), float(renderSize.height)};
  gpu::FullScreenPass pass(target_, program_);
  host.SendTo(program_);
  BindEffectInputs(pass, program_, inputs, resolution);
  program_.Set("preTexel", TexelX(), TexelY());
  pass.Draw(quad);
}

}  // namespace vyr::passes
