#include "framework/passes/blit_pass.h"

#include "framework/gpu/frame_state_guard.h"
#include "glsl/kBlitFS.h"
#include "kit/ffglex/FFGLScopedBindings.h"

namespace vyr::passes {

bool BlitPass::EnsureReady() { return CompileOnFirstUse(glsl::kBlitFS); }

void BlitPass::Run(const ffglex::FFGLScreenQuad& quad, GLuint source) {
  ffglex::ScopedShaderBinding program(shader_.GetGLID(), gpu::ProgramToRestore());
  // Passes leave unit 0 selected and no texture bound, as the state contract has them.
  ffglex::ScopedSamplerActivation unit(0, 0);
  ffglex::Scoped2DTextureBinding texture(source, 0);
  shader_.Set("src", 0);
  quad.Draw();
}

}  // namespace vyr::passes
