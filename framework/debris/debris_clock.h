#pragma once
// The debris frame counter, the debris clock and the frame seed. They advance once per
// simulated frame only, so they stand still while debris is off. Plain C++.
#include <cstdint>

namespace vyr::debris {

class DebrisClock {
 public:
  // One simulated frame of `dt` seconds.
  void Advance(float dt);

  uint64_t Counter() const { return counter_; }
  // Seconds, wrapped at 4096 so the drawing's time-based hashes keep their precision.
  float Ptime() const { return ptime_; }
  // The seed of the simulation's random numbers this frame.
  float Seed() const { return SeedAt(counter_); }

  // (counter mod 9973) * 0.61803 + 1: a new seed every frame for minutes on end.
  static float SeedAt(uint64_t counter);

 private:
  uint64_t counter_ = 0;
  float ptime_ = 0.0f;
};

}  // namespace vyr::debris
