#pragma once
// One slot's track after its landmark run (track_update.fs.glsl): ended when presence
// fails or an older track holds the same person, else its next crop from the one-euro
// filtered auxiliary points. Every other slot is copied.
#include <GL/glew.h>

#include "framework/gpu/render_target.h"
#include "framework/passes/pass_unit.h"
#include "kit/ffglex/FFGLScreenQuad.h"

namespace vyr::personkey::stage {

class TrackUpdatePass : public passes::PassUnit {
 public:
  struct Inputs {
    GLuint trackState = 0;
    GLuint landmarks = 0;  // the landmark model's outputs as array textures
    GLuint presence = 0;
    int slot = 0;
    float dt = 1.0f / 30.0f;  // seconds since the slot's last run
  };

  bool Init();
  void Run(const ffglex::FFGLScreenQuad& quad, const Inputs& inputs, const gpu::RenderTarget& target);
};

}  // namespace vyr::personkey::stage
