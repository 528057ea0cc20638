/*
 * Runs the inertia pre-filter: the newest physics field is sampled on unit 0 and drawn into
 * `target`, with the viewport's aspect `aspYX` as the only uniform.
 */
#include "framework/passes/inertia_pass.h"

#include "framework/gpu/full_screen_pass.h"

namespace vyr::passes {

bool InertiaPass::Init() { return CompileWith(PassProgram::kInertia); }

void InertiaPass::Run(const ffglex::FFGLScreenQuad& quad, GLuint physField, const gpu::RenderTarget& target,
                      const Uniforms& uniforms) {
  gpu::FullScreenPass pass(target, shader_);
  pass.BindInput(0, "physTex", physField);
  shader_.Set("aspYX", uniforms.aspYX);
  pass.Draw(quad);
}

}  // namespace vyr::passes
