#pragma once
// The soak's seeded choices: sizes of the kinds hosts send, and parameter values anywhere in
// their ranges. The same seed gives the same sequence of choices.
#include <cstdint>
#include <random>

#include "host/core/frame_host.h"
#include "host/core/plugin_driver.h"

namespace vyr::host::cli {

// Inputs this large are drawn once per instance and size, not every frame.
constexpr long kRedrawnInputPixels = 256L * 256L;

class SoakDice {
 public:
  explicit SoakDice(uint64_t seed) : random_(seed) {}
  // No output or input side above this.
  void SetSideCap(int sideCap) { sideCap_ = sideCap; }

  double Uniform(double a, double b) { return std::uniform_real_distribution<double>(a, b)(random_); }
  int Int(int a, int b) { return std::uniform_int_distribution<int>(a, b)(random_); }
  bool Chance(double p) { return Uniform(0.0, 1.0) < p; }

  // Frames per second of one of the kinds of show a host runs.
  double PickFrameRate();
  // A side length of one of the kinds a host may send.
  void PickSize(int* width, int* height);
  // Input sizes for an output: mostly the same, sometimes another, sometimes padded.
  FrameHostSize PickFrameSize(int outputWidth, int outputHeight);
  // A value at an end of the range, between option entries, or anywhere in the range.
  float RandomValue(const ParameterInfo& p);

 private:
  std::mt19937_64 random_;
  int sideCap_ = 4096;
};

// Sizes that a plugin may refuse instead of drawing: a side of 1 or 2 pixels, or an
// output more than 32 times as tall as wide or wide as tall.
bool MayRefuse(const FrameHostSize& s);

}  // namespace vyr::host::cli
