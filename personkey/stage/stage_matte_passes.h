#pragma once
// The stage matte on a frame-shaped grid: each track's segmentation warped back into the
// frame and joined to the others' (the union pass, once per track), then steadied against
// the last frame's where it is unsure (the settle pass, once a frame).
#include <GL/glew.h>

#include "framework/gpu/render_target.h"
#include "framework/passes/pass_unit.h"
#include "kit/ffglex/FFGLScreenQuad.h"

namespace vyr::personkey::stage {

class MatteUnionPass : public passes::PassUnit {
 public:
  struct Inputs {
    GLuint trackState = 0;
    GLuint segmentation = 0;  // the landmark model's outputs as array textures
    GLuint presence = 0;
    GLuint previousUnion = 0;  // 0: the first track of the frame
    int slot = 0;
    float aspect = 1;
  };

  bool Init();
  // `target` has the grid's size, as has previousUnion.
  void Run(const ffglex::FFGLScreenQuad& quad, const Inputs& inputs, const gpu::RenderTarget& target);
};

class MatteSettlePass : public passes::PassUnit {
 public:
  bool Init();
  // tracksUnion 0: no track ran (nothing keyed); previousMatte 0: no history.
  void Run(const ffglex::FFGLScreenQuad& quad, GLuint tracksUnion, GLuint previousMatte,
           const gpu::RenderTarget& target);
};

}  // namespace vyr::personkey::stage
