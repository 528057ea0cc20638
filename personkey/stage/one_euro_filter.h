#pragma once
// The one-euro filter (Casiez, Roussel and Vogel, 2012) as the track smooths the two points
// that make its next crop: a low-pass whose cutoff rises with speed, so a still performer's
// crop does not jitter and a moving one's does not lag. Speed is measured in the object's
// own size per second, so near and far performers settle alike. Plain C++, no GL: the
// reference of the track pass's GLSL (stage_common.glsl).
namespace vyr::personkey::stage {

struct OneEuroSettings {
  float minCutoff = 0.01f;  // Hz, for the crop's points: steady before all else
  float beta = 10.0f;       // cutoff added per object size per second
  float derivativeCutoff = 1.0f;
};

struct OneEuroState {
  float lastRaw = 0;
  float value = 0;
  float derivative = 0;
  bool primed = false;
};

// The filtered value of `raw`, `dt` seconds after the last one; `objectScale` is the
// object's size in the units of `raw`.
float OneEuroStep(OneEuroState& state, float raw, float dt, float objectScale, const OneEuroSettings& settings = {});

}  // namespace vyr::personkey::stage
