/*
 * Reduces the frame input to the mask: the input on unit 0 is drawn into the mask target, with
 * `maxUV` limiting reads to the visible input and `maskMode` choosing alpha, luma key or full
 * frame.
 */
#include "framework/passes/mask_pass.h"

#include "framework/gpu/full_screen_pass.h"

namespace vyr::passes {

bool MaskPass::Init() { return CompileWith(PassProgram::kMask); }

void MaskPass::Run(const ffglex::FFGLScreenQuad& quad, GLuint inputTexture, const gpu::RenderTarget& target,
                   const Uniforms& uniforms) {
  gpu::FullScreenPass pass(target, shader_);
  pass.BindInput(0, "inputTexture", inputTexture);
  shader_.Set("maxUV", uniforms.maxUV[0], uniforms.maxUV[1]);
  shader_.Set("fieldTexel", uniforms.fieldTexel[0], uniforms.fieldTexel[1]);
  shader_.Set("maskMode", uniforms.maskMode);
  shader_.Set("lumaKey", uniforms.lumaKey);
  pass.Draw(quad);
}

}  // namespace vyr::passes
