#pragma once
// The parameters a frame reads: typed handles kept where they are declared, and the values of
// one frame read from them once, as the frame begins, into a plain struct the stages take.
#include <optional>

#include "framework/debris/debris_system.h"
#include "kit/ffglqs/FFGLParams.h"

namespace vyr {

// Handles to the parameters of one effect; null where the effect has none.
struct FrameworkParams {
  const ffglqs::ParamOption* maskSource = nullptr;
  const ffglqs::ParamOption* scope = nullptr;
  const ffglqs::ParamRange* lumaKey = nullptr;
  const ffglqs::ParamOption* renderScale = nullptr;
  const ffglqs::ParamRange* edgeSmooth = nullptr;
  const ffglqs::ParamRange* inertia = nullptr;
  // Only when the framework does the motion analysis.
  const ffglqs::ParamOption* motionMode = nullptr;
  const ffglqs::ParamRange* motion = nullptr;
  const ffglqs::ParamRange* motionSens = nullptr;
  const ffglqs::ParamRange* motionDecay = nullptr;
  const ffglqs::ParamRange* studio3D = nullptr;  // only when the look asked for the relief
  const ffglqs::ParamOption* material = nullptr;
  const ffglqs::ParamRange* debris = nullptr;
  const ffglqs::ParamRange* collide = nullptr;
  const ffglqs::ParamRange* ground = nullptr;
  // The look's own, when it declared them.
  const ffglqs::Param* delay = nullptr;   // "Delay": the echo's
  const ffglqs::Param* volume = nullptr;  // the vol3D amount it named
  bool volumeNamed = false;               // the look named a vol3D amount (declared or not)
};

// The values of one frame. A parameter the effect does not have reads as 0 (off).
struct FrameParameters {
  float maskSource = 0.0f;
  bool person = false;  // "Scope" is "Person"
  float lumaKey = 0.0f;
  float renderScale = 0.0f;
  float edgeSmooth = 0.0f;
  float inertia = 0.0f;
  float motionMode = 0.0f;
  float motion = 0.0f;
  float motionSens = 0.0f;
  float motionDecay = 0.0f;
  std::optional<float> delay;
  bool reliefOn = false;  // the same test as the wrapper main's
  bool volumeOn = false;  // the same test as vol3D's; a named amount never declared is never off
  debris::DebrisParameters debris;
};

FrameParameters ReadFrameParameters(const FrameworkParams& params, int lookMaterial);

}  // namespace vyr
