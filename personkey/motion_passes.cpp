/*
 * Four full-screen passes behind the coarse motion estimate, each compiled from its text in
 * PersonKeyPrograms. Each Run binds its textures to units from 0 upward, sets its uniforms and
 * draws the quad once into the target. The texel-size uniforms come from the target's own size, so
 * each pass must draw into a target the size of the level it works on. FlowStepPass and
 * MotionComposePass turn a zero texture name into a 0 flag, which tells the shader to leave that
 * input out.
 */
#include "personkey/motion_passes.h"

#include "framework/gpu/full_screen_pass.h"
#include "personkey/person_key_programs.h"

namespace vyr::personkey {

bool LumaLevelPass::Init() { return CompileWith(PersonKeyPrograms().lumaLevel); }

void LumaLevelPass::Run(const ffglex::FFGLScreenQuad& quad, GLuint source, float maxU, float maxV, int taps,
                        const gpu::RenderTarget& target) {
  gpu::FullScreenPass pass(target, shader_);
  pass.BindInput(0, "source", source);
  shader_.Set("maxUV", maxU, maxV);
  // One target texel in normalized coordinates, the area each output texel averages over: a level
  // 40 texels wide gives 1/40 = 0.025.
  shader_.Set("footprint", 1.0f / float(target.Width()), 1.0f / float(target.Height()));
  shader_.Set("taps", taps);
  pass.Draw(quad);
}

bool LumaGradientPass::Init() { return CompileWith(PersonKeyPrograms().lumaGradient); }

void LumaGradientPass::Run(const ffglex::FFGLScreenQuad& quad, GLuint luma, const gpu::RenderTarget& target) {
  gpu::FullScreenPass pass(target, shader_);
  pass.BindInput(0, "luma", luma);
  shader_.Set("texel", 1.0f / float(target.Width()), 1.0f / float(target.Height()));
  pass.Draw(quad);
}

bool FlowStepPass::Init() { return CompileWith(PersonKeyPrograms().flowStep); }

void FlowStepPass::Run(const ffglex::FFGLScreenQuad& quad, GLuint current, GLuint previous, GLuint guess,
                       const gpu::RenderTarget& target) {
  gpu::FullScreenPass pass(target, shader_);
  pass.BindInput(0, "current", current);
  pass.BindInput(1, "previous", previous);
  pass.BindInput(2, "guess", guess);
  // A zero guess is still bound to unit 2; hasGuess = 0 tells the shader to start from rest
  // instead of reading it.
  shader_.Set("hasGuess", guess ? 1.0f : 0.0f);
  shader_.Set("texel", 1.0f / float(target.Width()), 1.0f / float(target.Height()));
  pass.Draw(quad);
}

bool MotionComposePass::Init() { return CompileWith(PersonKeyPrograms().motionCompose); }

void MotionComposePass::Run(const ffglex::FFGLScreenQuad& quad, GLuint frameMotion, GLuint olderMotion,
                            const gpu::RenderTarget& target) {
  gpu::FullScreenPass pass(target, shader_);
  pass.BindInput(0, "frameMotion", frameMotion);
  pass.BindInput(1, "olderMotion", olderMotion);
  // Both flags are derived from the names, so a caller only passes 0 for a missing motion.
  shader_.Set("hasStep", frameMotion ? 1.0f : 0.0f);
  shader_.Set("hasOlder", olderMotion ? 1.0f : 0.0f);
  pass.Draw(quad);
}

}  // namespace vyr::personkey
