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
  // Compiles kFieldBlurFS.
  bool Init();
  // `source` on unit 0 (`src`), drawn into `target`.
  void Run(const ffglex::FFGLScreenQuad& quad, GLuint source, const gpu::RenderTarget& target, float dirX, float dirY,
           float passIndex);
};

}  // namespace vyr::passes
