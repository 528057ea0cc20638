/*
 * Draws the picture with the track overlay straight into the host's framebuffer. It uses the same
 * picture uniforms as the tensor input passes, plus the track state on unit 1.
 */
#include "personkey/stage/tracks_view_pass.h"

#include "framework/gpu/full_screen_pass.h"
#include "personkey/stage/stage_programs.h"

namespace vyr::personkey::stage {

bool TracksViewPass::Init() { return CompileWith(StagePrograms().tracksView); }

void TracksViewPass::Run(const ffglex::FFGLScreenQuad& quad, const StagePicture& picture, GLuint trackState,
                         int outputHeight) {
  gpu::FullScreenPass pass(gpu::PassScope::HostFramebuffer{}, shader_);
  pass.BindInput(0, "picture", picture.texture);
  pass.BindInput(1, "trackState", trackState);
  shader_.Set("maxUV", picture.maxUV[0], picture.maxUV[1]);
  shader_.Set("pictureHalfTexel", picture.halfTexel[0], picture.halfTexel[1]);
  shader_.Set("aspect", picture.aspect);
  // One frame unit spans the output's height, so the overlay is sized in output pixels.
  shader_.Set("pixelsPerUnit", float(outputHeight));
  pass.Draw(quad);
}

}  // namespace vyr::personkey::stage
