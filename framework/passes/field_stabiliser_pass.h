#pragma once
// Field stabiliser: smooths the blurred mask over time into the mask field pair; the
// newest member is `maskField` for every later pass of the frame.
#include "framework/passes/stabiliser_pass.h"

namespace vyr::passes {

class FieldStabiliserPass : public StabiliserPass {
 public:
  FieldStabiliserPass() : StabiliserPass("curTex") {}
  // Compiles kFieldStabFS.
  bool Init();
  // Run(quad, mask work A texture, mask field pair, FieldStabiliserAmin(E, dt)):
  // mask work A on unit 0, pair.Current() on unit 1, draws pair.Next(), flips and steps the pair.
};

}  // namespace vyr::passes
