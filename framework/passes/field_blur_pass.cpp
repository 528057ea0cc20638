/*
 * Draws one direction of the field blur: `source` is sampled on unit 0 and written into `target`,
 * with `dir` as the one-texel step and `passIndex` telling the shader which direction this is.
 */
#include "framework/passes/field_blur_pass.h"

#include "framework/gpu/full_screen_pass.h"

namespace vyr::passes {

bool FieldBlurPass::Init() { return CompileWith(PassProgram::kFieldBlur); }

void FieldBlurPass::Run(const ffglex::FFGLScreenQuad& quad, GLuint source, const gpu::RenderTarget& target,
                        const Uniforms& uniforms) {
  gpu::FullScreenPass pass(target, shader_);
  pass.BindInput(0, "src", source);
  shader_.Set("dir", uniforms.dir[0], uniforms.dir[1]);
  shader_.Set("passIndex", uniforms.passIndex);
  pass.Draw(quad);
}

}  // namespace vyr::passes
