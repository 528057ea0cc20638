#pragma once
// Motion field: a diffusing, fading history of luma change on the field grid
// (`motionField`: r history, g raw motion, b luma, a 1).
#include <GL/glew.h>

#include "framework/gpu/ping_pong_pair.h"
#include "framework/passes/pass_unit.h"
#include "kit/ffglex/FFGLScreenQuad.h"

namespace vyr::passes {

class MotionFieldPass : public PassUnit {
 public:
  struct Uniforms {
    float maxUV[2] = {1.0f, 1.0f};       // visible part of the input texture
    float fieldTexel[2] = {0.0f, 0.0f};  // (1/480, 1/fh)
    float sens = 0.6f;                   // "Motion_Sens"
    float decay = 0.92f;                 // MotionDecay("Motion_Decay", dt)
  };

  // Compiles kMotionFS.
  bool Init();
  // Frame input on unit 0, pair.Current() on unit 1, draws pair.Next() with the pair's warm; flips and steps it.
  void Run(const ffglex::FFGLScreenQuad& quad, GLuint inputTexture, gpu::PingPongPair& pair, const Uniforms& uniforms);
};

}  // namespace vyr::passes
