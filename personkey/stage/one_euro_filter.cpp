/*
 * Steps one scalar of the one-euro filter. The caller holds the state, so each filtered quantity
 * needs its own OneEuroState.
 */
#include "personkey/stage/one_euro_filter.h"

#include <cmath>

namespace vyr::personkey::stage {

namespace {
float Alpha(float cutoff, float dt) {
  // Example: a cutoff of 1 Hz at dt = 1/30 gives tau ≈ 0.159 and alpha ≈ 1/(1 + 4.77) ≈ 0.173.
  const float tau = 1.0f / (2.0f * 3.14159265f * cutoff);
  return 1.0f / (1.0f + tau / dt);
}
}  // namespace

float OneEuroStep(OneEuroState& state, float raw, float dt, float objectScale, const OneEuroSettings& settings) {
  if (!state.primed) {
    // The first sample primes the state and passes through unfiltered, with a speed of zero.
    state = {raw, raw, 0.0f, true};
    return raw;
  }
  const float speed = (raw - state.lastRaw) / (objectScale * dt);
  state.derivative += (speed - state.derivative) * Alpha(settings.derivativeCutoff, dt);
  const float cutoff = settings.minCutoff + settings.beta * std::fabs(state.derivative);
  state.value += (raw - state.value) * Alpha(cutoff, dt);
  state.lastRaw = raw;
  return state.value;
}

}  // namespace vyr::personkey::stage
