/*
 * Draws one stabiliser step from the frame's texture and the pair's current member into
 * pair.Next(), with the flip made only after the scoped pass has ended.
 */
#include "framework/passes/stabiliser_pass.h"

#include "framework/gpu/full_screen_pass.h"

namespace vyr::passes {

void StabiliserPass::Run(const ffglex::FFGLScreenQuad& quad, GLuint current, gpu::PingPongPair& pair,
                         const Uniforms& uniforms) {
  {
    gpu::FullScreenPass pass(pair.Next(), shader_);
    pass.BindInput(0, currentSampler_, current);
    pass.BindInput(1, "prevTex", pair.Current().Texture());
    shader_.Set("amin", uniforms.amin);
    shader_.Set("maxUV", uniforms.maxUV[0], uniforms.maxUV[1]);
    shader_.Set("warm", pair.Warm());
    pass.Draw(quad);
  }
  pair.FlipAndStep();
}

}  // namespace vyr::passes
