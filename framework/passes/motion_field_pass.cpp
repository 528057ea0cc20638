/*
 * Advances the motion history by one step. The shader reads this frame's input and the pair's
 * current member, writes the next member, and then the pair flips.
 */
#include "framework/passes/motion_field_pass.h"

#include "framework/gpu/full_screen_pass.h"

namespace vyr::passes {

bool MotionFieldPass::Init() { return CompileWith(PassProgram::kMotionField); }

void MotionFieldPass::Run(const ffglex::FFGLScreenQuad& quad, GLuint inputTexture, gpu::PingPongPair& pair,
                          const Uniforms& uniforms) {
  {
    gpu::FullScreenPass pass(pair.Next(), shader_);
    pass.BindInput(0, "inputTexture", inputTexture);
    pass.BindInput(1, "prevTex", pair.Current().Texture());
    shader_.Set("maxUV", uniforms.maxUV[0], uniforms.maxUV[1]);
    shader_.Set("fieldTexel", uniforms.fieldTexel[0], uniforms.fieldTexel[1]);
    shader_.Set("sens", uniforms.sens);
    shader_.Set("decay", uniforms.decay);
    shader_.Set("warm", pair.Warm());
    pass.Draw(quad);
  }
  // The flip comes only after the pass scope closes, so during the draw `prevTex` and the target
  // are different members of the pair.
  pair.FlipAndStep();
}

}  // namespace vyr::passes
