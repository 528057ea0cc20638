#pragma once
// Inertia pre-filter: the spring displacement of `physField` low-passed over a 9-tap
// golden-angle disc into the inertia target (`inertiaField`: rg displacement in uv), so
// very large outputs read one texel per pixel instead of nine.
#include <GL/glew.h>

#include "framework/gpu/render_target.h"
#include "framework/passes/pass_unit.h"
#include "kit/ffglex/FFGLScreenQuad.h"

namespace vyr::passes {

class InertiaPass : public PassUnit {
 public:
  struct Uniforms {
    float aspYX = 1.0f;  // vh / max(vw, 1) of the host viewport
  };

  // Compiles kInertiaFS.
  bool Init();
  // Newest physics member on unit 0, drawn into `target`.
  void Run(const ffglex::FFGLScreenQuad& quad, GLuint physField, const gpu::RenderTarget& target,
           const Uniforms& uniforms);
};

}  // namespace vyr::passes
