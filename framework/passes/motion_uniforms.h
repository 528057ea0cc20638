#pragma once
// Uniform values of the motion field and the motion reveal that come from parameters.
#include <algorithm>
#include <cmath>

namespace vyr::passes {

// `decay` of both motion passes: the per-frame factor at 60 fps raised to 60 dt, so trails
// fade by the same amount per second at any frame rate. Double precision, like the clock.
inline float MotionDecay(float motionDecay, float dt) {
  return float(std::pow(std::clamp(double(motionDecay), 0.0, 0.999), 60.0 * double(dt)));
}

// `thr` of the reveal: a pixel's luma (or 0.8 x alpha) change that counts as motion.
inline float RevealThreshold(float motionSens) { return 0.14f - 0.11f * motionSens; }

}  // namespace vyr::passes
