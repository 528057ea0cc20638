#pragma once
// The view a VJ sets up with (tracks_view.fs.glsl): the picture with the tracked crops and
// the body points over it, drawn into the host's framebuffer.
#include <GL/glew.h>

#include "framework/passes/pass_unit.h"
#include "kit/ffglex/FFGLScreenQuad.h"
#include "personkey/stage/stage_picture.h"

namespace vyr::personkey::stage {

class TracksViewPass : public passes::PassUnit {
 public:
  bool Init();
  // Into the framebuffer bound now, over the host's viewport, `outputHeight` pixels tall.
  void Run(const ffglex::FFGLScreenQuad& quad, const StagePicture& picture, GLuint trackState, int outputHeight);
};

}  // namespace vyr::personkey::stage
