/*
 * Fills the next atlas in one full-screen draw of the atlas program. It reads the current atlas
 * together with the S0 and S2 state textures that the simulation has just written.
 */
#include "framework/debris/debris_atlas_pass.h"

#include "framework/debris/debris_programs.h"
#include "framework/gpu/full_screen_pass.h"

namespace vyr::debris {

bool DebrisAtlasPass::Init() { return CompileWith(DebrisPrograms().atlas); }

void DebrisAtlasPass::Run(const ffglex::FFGLScreenQuad& quad, GLuint effectFrame, const DebrisState& state,
                          const Uniforms& uniforms) {
  gpu::FullScreenPass pass(state.NextAtlas(), shader_);
  pass.BindInput(0, "fxTex", effectFrame);
  // The simulation has already run, so the pieces' new state is read from Next, while the old
  // pictures come from the current atlas.
  pass.BindInput(1, "prevAtlas", state.CurrentAtlas().Texture());
  pass.BindInput(2, "s0Tex", state.Next(0).Texture());
  pass.BindInput(3, "s2Tex", state.Next(2).Texture());
  shader_.Set("aspect", uniforms.aspect);
  pass.Draw(quad);
}

}  // namespace vyr::debris
