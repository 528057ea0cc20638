#pragma once
// Common run of the two mask stabilisers: the frame's value on unit 0, the pair's newest
// member on unit 1 (`prevTex`), drawn into the pair's other member with `amin` and the
// pair's `warm`; then the pair flips and steps its warm-up.
#include <GL/glew.h>

#include "framework/gpu/ping_pong_pair.h"
#include "framework/passes/pass_unit.h"
#include "kit/ffglex/FFGLScreenQuad.h"

namespace vyr::passes {

class StabiliserPass : public PassUnit {
 public:
  struct Uniforms {
    float amin = 1.0f;  // the least weight of the frame's value (1: no smoothing)
    // The picture's part of the frame's texture (a host's input may be padded): reads stop
    // at its last texel centre.
    float maxUV[2] = {1.0f, 1.0f};
  };

  void Run(const ffglex::FFGLScreenQuad& quad, GLuint current, gpu::PingPongPair& pair, const Uniforms& uniforms);

 protected:
  explicit StabiliserPass(const char* currentSampler) : currentSampler_(currentSampler) {}

 private:
  const char* currentSampler_;
};

}  // namespace vyr::passes
