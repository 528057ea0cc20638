#pragma once
// Input stabiliser: smooths the input's alpha over time into the stabilised input pair
// (GL_RGBA8, the input's allocated size); its newest member then replaces the input.
#include "framework/passes/stabiliser_pass.h"

namespace vyr::passes {

class InputStabiliserPass : public StabiliserPass {
 public:
  InputStabiliserPass() : StabiliserPass("inputTexture") {}
  // Compiles kInputStabFS.
  bool Init();
  // Run(quad, host input texture, stabilised input pair, InputStabiliserAmin(E, dt)):
  // input on unit 0, pair.Current() on unit 1, draws pair.Next(), flips and steps the pair.
};

}  // namespace vyr::passes
