#pragma once
// Body physics: optical-flow body velocity and an inertial spring driven by the body's
// acceleration. One step is two draws of kPhysicsFS that read the same old state: stage 0
// writes the spring pair (spring velocity, last signal), stage 1 the physics pair
// (`physField`: rg velocity in uv/s, ba displacement in uv). The two pairs move in lockstep
// and share the physics pair's warm-up.
#include <GL/glew.h>

#include "framework/gpu/ping_pong_pair.h"
#include "framework/passes/pass_unit.h"
#include "kit/ffglex/FFGLScreenQuad.h"

namespace vyr::passes {

class PhysicsPass : public PassUnit {
 public:
  struct Uniforms {
    float fieldTexel[2] = {0.0f, 0.0f};  // (1/480, 1/fh)
    float dt = 1.0f / 60.0f;             // this frame's step, seconds (1/240 to 1/15)
    float inertia = 1.0f;                // "Inertia"
  };

  // Compiles kPhysicsFS.
  bool Init();
  // maskField on unit 0, physics.Current() on 1, spring.Current() on 2; draws spring.Next()
  // then physics.Next() with the physics pair's warm; flips and steps both pairs.
  void Run(const ffglex::FFGLScreenQuad& quad, GLuint maskField, gpu::PingPongPair& physics, gpu::PingPongPair& spring,
           const Uniforms& uniforms);

 private:
  void Draw(const ffglex::FFGLScreenQuad& quad, GLuint maskField, const gpu::RenderTarget& target, GLuint physics,
            GLuint spring, float warm, float stage, const Uniforms& uniforms);
};

}  // namespace vyr::passes
