/*
 * Binds the picture, the network's matte, last frame's statistics and the two motion fields to
 * units 0 to 4. It then draws the statistics into the target, with float flags telling the shader
 * which optional inputs are present.
 */
#include "personkey/matte_stats_pass.h"

#include "framework/gpu/full_screen_pass.h"
#include "personkey/person_key_programs.h"

namespace vyr::personkey {

bool MatteStatsPass::Init() { return CompileWith(PersonKeyPrograms().matteStats); }

void MatteStatsPass::Run(const ffglex::FFGLScreenQuad& quad, const Inputs& inputs, const gpu::RenderTarget& target) {
  gpu::FullScreenPass pass(target, shader_);
  pass.BindInput(0, "inputTexture", inputs.picture);
  pass.BindInput(1, "networkMatte", inputs.networkMatte);
  // Without history, texture 0 is bound in place of the previous output.
  pass.BindInput(2, "previousStats", inputs.hasHistory ? inputs.previousStats : 0);
  pass.BindInput(3, "answerMotion", inputs.answerMotion);
  pass.BindInput(4, "frameMotion", inputs.frameMotion);
  // A motion texture of 0 is still bound, so these flags are how the shader tells a missing motion
  // apart.
  shader_.Set("answerMoved", inputs.answerMotion ? 1.0f : 0.0f);
  shader_.Set("frameMoved", inputs.frameMotion ? 1.0f : 0.0f);
  shader_.Set("maxUV", inputs.maxUV[0], inputs.maxUV[1]);
  shader_.Set("inputHalfTexel", inputs.halfTexel[0], inputs.halfTexel[1]);
  // One texel of the statistics grid, taken from the target's size.
  shader_.Set("statsTexel", 1.0f / float(target.Width()), 1.0f / float(target.Height()));
  shader_.Set("hasHistory", inputs.hasHistory ? 1.0f : 0.0f);
  shader_.Set("smoothing", inputs.smoothing);
  pass.Draw(quad);
}

}  // namespace vyr::personkey
