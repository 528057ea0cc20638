/*
 * Draws `source` into the caller's bound framebuffer with the blit program, at the saved viewport,
 * since the HostFramebuffer here carries no viewport.
 */
#include "framework/passes/blit_pass.h"

#include "framework/gpu/full_screen_pass.h"

namespace vyr::passes {

bool BlitPass::EnsureReady() { return CompileOnFirstUse(PassProgram::kBlit); }

void BlitPass::Run(const ffglex::FFGLScreenQuad& quad, GLuint source) {
  gpu::FullScreenPass pass(gpu::PassScope::HostFramebuffer{}, shader_);
  pass.BindInput(0, "src", source);
  pass.Draw(quad);
}

}  // namespace vyr::passes
