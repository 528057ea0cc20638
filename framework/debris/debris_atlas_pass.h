#pragma once
// The debris atlas: each newborn's tile takes this frame's effect around its birth point;
// the other tiles are copied from the current atlas. Runs after the simulation, before the
// flip, so it reads the new state and writes the next atlas.
#include "framework/debris/debris_state.h"
#include "framework/passes/pass_unit.h"
#include "kit/ffglex/FFGLScreenQuad.h"

namespace vyr::debris {

class DebrisAtlasPass : public passes::PassUnit {
 public:
  struct Uniforms {
    float aspect = 1.7778f;  // effect frame width / height
  };

  bool Init();
  void Run(const ffglex::FFGLScreenQuad& quad, GLuint effectFrame, const DebrisState& state,
           const Uniforms& uniforms);
};

}  // namespace vyr::debris
