#pragma once
// Field blur: one direction of the small (g) and wide (b) blurs of the mask. Horizontal
// (passIndex 0, dir (1/480, 0)) blurs r from mask work A into B; vertical (passIndex 1,
// dir (0, 1/fh)) blurs g and b from B back into A.
#include <GL/glew.h>

#include "framework/gpu/render_target.h"
#include "framework/passes/pass_unit.h"
#include "kit/ffglex/FFGLScreenQuad.h"

namespace vyr::passes {

class FieldBlurPass : public PassUnit {
 public:
  struct Uniforms {
    float dir[2] = {0.0f, 0.0f};  // one texel along the blur
    float passIndex = 0.0f;       // 0 horizontal, 1 vertical

    static Uniforms Horizontal(float texelX) { return {{texelX, 0.0f}, 0.0f}; }
    static Uniforms Vertical(float texelY) { return {{0.0f, texelY}, 1.0f}; }
  };

  // Compiles kFieldBlurFS.
  bool Init();
  // `source` on unit 0 (`src`), drawn into `target`.
  void Run(const ffglex::FFGLScreenQuad& quad, GLuint source, const gpu::RenderTarget& target,
           const Uniforms& uniforms);
};

}  // namespace vyr::passes
