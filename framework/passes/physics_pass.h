#pragma once
// Body physics: optical-flow body velocity and an inertial spring driven by the body's
// acceleration. One step is two draws: kFlowTermsFS writes every field texel's signal
// gradient and temporal derivative into the flow-terms target and its old velocity and mask
// small blur into the flow-neighbours target, then kPhysicsFS solves the step once per
// texel and writes both halves together: the physics pair (`physField`: rg
// velocity in uv/s, ba displacement in uv) on output 0, the spring pair (spring velocity,
// last signal) on output 1. The two pairs move in lockstep and share the physics pair's
// warm-up.
#include <GL/glew.h>

#include <cstdint>

#include "framework/gpu/ping_pong_pair.h"
#include "framework/gpu/render_target.h"
#include "kit/ffglex/FFGLObject.h"
#include "kit/ffglex/FFGLScreenQuad.h"
#include "kit/ffglex/FFGLShader.h"

namespace vyr::passes {

class PhysicsPass {
 public:
  struct Uniforms {
    float fieldTexel[2] = {0.0f, 0.0f};  // (1/480, 1/fh)
    float dt = 1.0f / 60.0f;             // this frame's step, seconds (1/240 to 1/15)
    float inertia = 1.0f;                // "Inertia"
  };

  // Compiles both programs and makes the two two-output framebuffers.
  bool Init();
  bool IsReady() const {
    return flowTerms_.IsReady() && solve_.IsReady() && termsFramebuffer_ && stepFramebuffer_;
  }
  void Clean();

  // `flowTerms` and `flowNeighbours` (GL_RGBA32F) are one texel larger than the pairs on
  // every side. Writes physics.Next() and spring.Next() with the physics pair's warm; flips
  // and steps both pairs.
  void Run(const ffglex::FFGLScreenQuad& quad, GLuint maskField, const gpu::RenderTarget& flowTerms,
           const gpu::RenderTarget& flowNeighbours, gpu::PingPongPair& physics, gpu::PingPongPair& spring,
           const Uniforms& uniforms);

 private:
  ffglex::FFGLShader flowTerms_;
  ffglex::FFGLShader solve_;
  ffglex::GLFramebuffer termsFramebuffer_;  // their two attachments are set by every step
  ffglex::GLFramebuffer stepFramebuffer_;
};

}  // namespace vyr::passes
