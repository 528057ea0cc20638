/*
 * Copies one frame's parameter values out of the handles into FrameParameters, reading each handle
 * once; a missing handle reads as 0.
 */
#include "framework/frame_parameters.h"

namespace vyr {

namespace {

float ValueOf(const ffglqs::Param* param) { return param ? param->GetValue() : 0.0f; }

}  // namespace

FrameParameters ReadFrameParameters(const FrameworkParams& params, int lookMaterial) {
  FrameParameters frame;
  frame.maskSource = ValueOf(params.maskSource);
  // The Scope option counts as Person at a value of 0.5 or more.
  frame.person = ValueOf(params.scope) >= 0.5f;
  frame.lumaKey = ValueOf(params.lumaKey);
  frame.renderScale = ValueOf(params.renderScale);
  frame.edgeSmooth = ValueOf(params.edgeSmooth);
  frame.inertia = ValueOf(params.inertia);
  frame.motionMode = ValueOf(params.motionMode);
  frame.motion = ValueOf(params.motion);
  frame.motionSens = ValueOf(params.motionSens);
  frame.motionDecay = ValueOf(params.motionDecay);
  // Unlike the others, Delay stays empty rather than 0 when the effect has no handle.
  if (params.delay) frame.delay = params.delay->GetValue();
  frame.reliefOn = ValueOf(params.studio3D) > 0.001f;
  // Without a named amount the volume is off; a named amount that has no handle counts as on.
  frame.volumeOn = params.volumeNamed && (!params.volume || params.volume->GetValue() > 0.001f);
  frame.debris.material = ValueOf(params.material);
  frame.debris.amount = ValueOf(params.debris);
  frame.debris.inertia = frame.inertia;
  frame.debris.collide = ValueOf(params.collide);
  frame.debris.ground = ValueOf(params.ground);
  frame.debris.lookMaterial = lookMaterial;
  return frame;
}

}  // namespace vyr
