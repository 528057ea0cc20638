#pragma once
// Smoothing factor `amin` of the two mask stabilisers. With E = "Edge_Smooth", a stabiliser
// keeps (0.9 E)^(60 dt) of the previous value where the change is small: 0.9 E per frame at
// 60 fps and the same decay per second at any rate. dt is the previous frame's step.
#include <cmath>

namespace vyr::passes {

// Input stabiliser; it only runs with E above 0.001 or for the motion reveal.
inline float InputStabiliserAmin(float edgeSmooth, float dt) {
  float base = 0.9f * edgeSmooth;
  float exponent = 60.0f * dt;
  return float(1.0 - std::pow(double(base), double(exponent)));
}

// Field stabiliser; passes the current field through when E is 0.001 or less.
inline float FieldStabiliserAmin(float edgeSmooth, float dt) {
  return edgeSmooth > 0.001f ? InputStabiliserAmin(edgeSmooth, dt) : 1.0f;
}

}  // namespace vyr::passes
