/*
 * Binds the inputs of the matte passes and draws them into a target the caller gives. The union
 * pass runs once per track and chains through `previousUnion`. The settle pass runs once on the
 * final union.
 */
#include "personkey/stage/stage_matte_passes.h"

#include "framework/gpu/full_screen_pass.h"
#include "personkey/stage/stage_programs.h"

namespace vyr::personkey::stage {

bool MatteUnionPass::Init() { return CompileWith(StagePrograms().matteUnion); }

void MatteUnionPass::Run(const ffglex::FFGLScreenQuad& quad, const Inputs& inputs, const gpu::RenderTarget& target) {
  gpu::FullScreenPass pass(target, shader_);
  pass.BindInput(0, "trackState", inputs.trackState);
  pass.BindInput(1, "segmentation", inputs.segmentation, GL_TEXTURE_2D_ARRAY);
  pass.BindInput(2, "presence", inputs.presence, GL_TEXTURE_2D_ARRAY);
  pass.BindInput(3, "previousUnion", inputs.previousUnion);
  // A texture name of 0 cannot be told apart in the shader, so the flag marks the first track of
  // the frame.
  shader_.Set("hasPrevious", inputs.previousUnion != 0 ? 1.0f : 0.0f);
  shader_.Set("slot", inputs.slot);
  shader_.Set("aspect", inputs.aspect);
  // The grid's size comes from the target, so the caller sizes the grid only through `target`.
  shader_.Set("gridSize", float(target.Width()), float(target.Height()));
  pass.Draw(quad);
}

bool MatteSettlePass::Init() { return CompileWith(StagePrograms().matteSettle); }

void MatteSettlePass::Run(const ffglex::FFGLScreenQuad& quad, GLuint tracksUnion, GLuint previousMatte,
                          const gpu::RenderTarget& target) {
  gpu::FullScreenPass pass(target, shader_);
  pass.BindInput(0, "tracksUnion", tracksUnion);
  pass.BindInput(1, "previousMatte", previousMatte);
  // Both flags let the shader tell a missing input from a bound one: no union means nothing was
  // keyed, and no previous matte means no history.
  shader_.Set("hasUnion", tracksUnion != 0 ? 1.0f : 0.0f);
  shader_.Set("hasPrevious", previousMatte != 0 ? 1.0f : 0.0f);
  pass.Draw(quad);
}

}  // namespace vyr::personkey::stage
