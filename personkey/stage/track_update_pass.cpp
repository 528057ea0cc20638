/*
 * Binds the track state on unit 0 and the landmark and presence outputs as array textures on units
 * 1 and 2, sets slot and dt, and draws the whole next state target, so every slot's row is
 * written.
 */
#include "personkey/stage/track_update_pass.h"

#include "framework/gpu/full_screen_pass.h"
#include "personkey/stage/stage_programs.h"

namespace vyr::personkey::stage {

bool TrackUpdatePass::Init() { return CompileWith(StagePrograms().trackUpdate); }

void TrackUpdatePass::Run(const ffglex::FFGLScreenQuad& quad, const Inputs& inputs, const gpu::RenderTarget& target) {
  gpu::FullScreenPass pass(target, shader_);
  pass.BindInput(0, "trackState", inputs.trackState);
  pass.BindInput(1, "landmarks", inputs.landmarks, GL_TEXTURE_2D_ARRAY);
  pass.BindInput(2, "presence", inputs.presence, GL_TEXTURE_2D_ARRAY);
  shader_.Set("slot", inputs.slot);
  shader_.Set("dt", inputs.dt);
  pass.Draw(quad);
}

}  // namespace vyr::personkey::stage
