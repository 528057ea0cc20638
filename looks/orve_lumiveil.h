#pragma once
// The light-body look: a performer turned into a glowing body of palette light with rising
// trails, bloom and a starry sky. Everything it contributes happens in its constructor (its
// effect memory, its ten parameters and its GLSL); the framework does the rest.
#include "framework/fx_base.h"

class ORVE_Lumiveil : public FXBase {
 public:
  ORVE_Lumiveil();
  ~ORVE_Lumiveil() override = default;
};
