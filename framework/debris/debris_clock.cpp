/*
 * Advances the debris frame counter and the wrapped clock, and derives the frame seed from the
 * counter.
 */
#include "framework/debris/debris_clock.h"

#include <cmath>

namespace vyr::debris {

void DebrisClock::Advance(float dt) {
  ++counter_;
  // With non-negative steps the clock stays in [0, 4096).
  ptime_ = std::fmod(ptime_ + dt, 4096.0f);
}

// For example, counter 2 gives 2 * 0.61803 + 1 = 2.23606.
float DebrisClock::SeedAt(uint64_t counter) { return float(double(counter % 9973) * 0.61803 + 1.0); }

}  // namespace vyr::debris
