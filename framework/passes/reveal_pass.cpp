/*
 * Draws one motion reveal step from the two newest stabilised frames and the reveal pair's current
 * history into the reveal pair's other member. The reveal pair flips only after the inner block
 * has ended the FullScreenPass.
 */
#include "framework/passes/reveal_pass.h"

#include <algorithm>

#include "framework/gpu/full_screen_pass.h"

namespace vyr::passes {

bool RevealPass::Init() { return CompileOnFirstUse(PassProgram::kReveal); }

void RevealPass::Run(const ffglex::FFGLScreenQuad& quad, const gpu::PingPongPair& stabilised,
                     gpu::PingPongPair& reveal, const Uniforms& uniforms) {
  {
    gpu::FullScreenPass pass(reveal.Next(), shader_);
    pass.BindInput(0, "curTex", stabilised.Current().Texture());
    pass.BindInput(1, "prevTex", stabilised.targets[stabilised.current ^ 1].Texture());
    pass.BindInput(2, "histTex", reveal.Current().Texture());
    shader_.Set("texel", uniforms.texel[0], uniforms.texel[1]);
    shader_.Set("thr", uniforms.thr);
    shader_.Set("decay", uniforms.decay);
    shader_.Set("warm", std::min(stabilised.Warm(), reveal.Warm()));
    // The mask keeps the int uniform non-negative while the unsigned counter wraps freely.
    shader_.Set("ditherSeed", int(ditherSeed_++ & 0x7fffffffu));
    pass.Draw(quad);
  }
  reveal.FlipAndStep();
}

}  // namespace vyr::passes
