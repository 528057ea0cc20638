#pragma once
// Steadies the network's probability over time and gathers the guide's statistics on the
// network's grid: one texel per network pixel, (mean luma, probability, mean luma^2,
// mean luma * probability), the inputs of the guided filter.
#include <GL/glew.h>

#include "framework/gpu/render_target.h"
#include "framework/passes/pass_unit.h"
#include "kit/ffglex/FFGLScreenQuad.h"

namespace vyr::personkey {

class MatteStatsPass : public passes::PassUnit {
 public:
  struct Inputs {
    GLuint picture = 0;           // the host's input texture
    float maxUV[2] = {1, 1};      // its visible part
    float halfTexel[2] = {0, 0};  // half a texel of it, in texture coordinates
    GLuint networkMatte = 0;      // probability in R, stretched over the whole frame
    GLuint previousStats = 0;     // last frame's output; ignored without history
    bool hasHistory = false;
    // The picture's motion (see PictureMotion) since the answer's picture and since the
    // last frame; 0 for none. The answer and the history are moved by them.
    GLuint answerMotion = 0;
    GLuint frameMotion = 0;
    float smoothing = 0.0f;       // 0: every frame stands alone; towards 1: still parts settle slowly
  };

  bool Init();
  void Run(const ffglex::FFGLScreenQuad& quad, const Inputs& inputs, const gpu::RenderTarget& target);
};

}  // namespace vyr::personkey
