#include "framework/passes/blit_pass.h"

#include "glsl/kBlitFS.h"
#include "kit/ffglex/FFGLScopedBindings.h"

namespace vyr::passes {

bool BlitPass::EnsureReady() { return CompileOnFirstUse(glsl::kBlitFS); }

void BlitPass::Run(const ffglex::FFGLScreenQuad& quad, GLuint source) {
  ffglex::ScopedShaderBinding program(shader_.GetGLID());
  ffglex::ScopedSamplerActivation unit(0);
  ffglex::Scoped2DTextureBinding texture(source);
  shader_.Set("src", 0);
  quad.Draw();
}

}  // namespace vyr::passes
