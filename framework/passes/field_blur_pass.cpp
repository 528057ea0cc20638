#include "framework/passes/field_blur_pass.h"

#include "framework/gpu/full_screen_pass.h"

namespace vyr::passes {

bool FieldBlurPass::Init() { return CompileWith(PassProgram::kFieldBlur); }

void FieldBlurPass::Run(const ffglex::FFGLScreenQuad& quad, GLuint source, const gpu::RenderTarget& target,
                        float dirX, float dirY, float passIndex) {
  gpu::FullScreenPass pass(target, shader_);
  pass.BindInput(0, "src", source);
  shader_.Set("dir", dirX, dirY);
  shader_.Set("passIndex", passIndex);
  pass.Draw(quad);
}

}  // namespace vyr::passes
