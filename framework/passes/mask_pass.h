#pragma once
// Mask pass: reduces the frame's input to coverage (r) and luma (a) on the field grid.
#include <GL/glew.h>

#include "framework/gpu/render_target.h"
#include "framework/passes/pass_unit.h"
#include "kit/ffglex/FFGLScreenQuad.h"

namespace vyr::passes {

class MaskPass : public PassUnit {
 public:
  struct Uniforms {
    float maxUV[2] = {1.0f, 1.0f};       // visible part of the input texture
    float fieldTexel[2] = {0.0f, 0.0f};  // (1/480, 1/fh)
    float maskMode = 0.0f;               // 0 alpha, 1 luma key, 2 full frame
    float lumaKey = 0.12f;
  };

  // Compiles kMaskFS.
  bool Init();
  // Input on unit 0, drawn into `target` (mask work A, 480 x fh).
  void Run(const ffglex::FFGLScreenQuad& quad, GLuint inputTexture, const gpu::RenderTarget& target,
           const Uniforms& uniforms);
};

}  // namespace vyr::passes
