#pragma once
// The debris simulation: one step of all 96 pieces, as four draws of the physics program
// that read the same current state and each write one of the next S0..S3. Four small draws
// rather than one with four outputs: the step costs microseconds either way, and each draw
// fits the one-target pass the framework already has.
#include <GL/glew.h>

#include "framework/debris/debris_material.h"
#include "framework/debris/debris_state.h"
#include "framework/passes/pass_unit.h"
#include "kit/ffglex/FFGLScreenQuad.h"

namespace vyr::debris {

class DebrisPhysicsPass : public passes::PassUnit {
 public:
  // What the pieces meet this frame.
  struct Inputs {
    GLuint effectFrame = 0;  // this frame's main pass: newborns need opaque effect under them
    GLuint physField = 0;    // rg: body velocity in uv/s
    GLuint maskField = 0;    // r mask, g small blur, b wide blur
    GLuint motionField = 0;  // r motion history; 0 when the framework has no motion field
  };
  struct Uniforms {
    float dt = 1.0f / 60.0f;  // this frame's step, seconds
    float amount = 0.0f;      // "Debris"
    float inertia = 1.0f;     // "Inertia"
    float seed = 1.0f;
    float aspect = 1.7778f;   // effect frame width / height
    float collide = 1.0f;     // "Collide" (the material's factor is applied here)
    float ground = 1.0f;      // "Ground"
  };

  bool Init();
  // Writes state.Next(0..3); does not flip.
  void Run(const ffglex::FFGLScreenQuad& quad, const Inputs& inputs, const DebrisState& state,
           const Uniforms& uniforms, const DebrisMaterial& material);
};

}  // namespace vyr::debris
