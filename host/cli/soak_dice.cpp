/*
 * Turns a seeded mt19937_64 into the soak's choices of sizes, frame rates and parameter values.
 * Every pick draws from the same generator in call order, so the same seed with the same calls
 * gives the same run.
 */
#include "host/cli/soak_dice.h"

#include <algorithm>

namespace vyr::host::cli {

void SoakDice::PickSize(int* width, int* height) {
  // Bands of kind: 0.2% 4K when the cap allows it, then 1x1, sides of 1 to 3, wide, tall, very
  // tall, and 74% general sizes.
  const double kind = Uniform(0.0, 1.0);
  if (kind < 0.002 && sideCap_ >= 3840) {
    *width = Int(3840, std::min(sideCap_, 4200));
    *height = Int(2160, std::min(sideCap_, 2400));
  } else if (kind < 0.05) {
    *width = *height = 1;
  } else if (kind < 0.1) {
    *width = Int(1, 3);
    *height = Int(1, 3);
  } else if (kind < 0.2) {  // wide
    *height = Int(1, 24);
    *width = Int(*height * 4, *height * 40);
  } else if (kind < 0.25) {  // tall
    *width = Int(3, 24);
    *height = Int(*width * 2, *width * 6);
  } else if (kind < 0.26) {  // very tall: analysis grids of some plugins grow with the aspect
    *width = Int(1, 4);
    *height = Int(*width * 16, *width * 40);
  } else {
    *width = Int(3, 160) | 1;  // odd sides more often than not
    *height = Int(3, 120);
  }
  *width = std::clamp(*width, 1, sideCap_);
  *height = std::clamp(*height, 1, sideCap_);
}

double SoakDice::PickFrameRate() {
  constexpr double kFrameRates[] = {30.0, 60.0, 144.0, 240.0};
  return kFrameRates[Int(0, 3)];
}

FrameHostSize SoakDice::PickFrameSize(int outputWidth, int outputHeight) {
  FrameHostSize size;
  size.outputWidth = outputWidth;
  size.outputHeight = outputHeight;
  // Sixty percent of the time the input has the same size as the output.
  if (Chance(0.6)) {
    size.inputWidth = outputWidth;
    size.inputHeight = outputHeight;
  } else {
    PickSize(&size.inputWidth, &size.inputHeight);
  }
  if (Chance(0.3)) {  // padded: the picture fills part of a larger texture
    size.inputHardwareWidth = std::min(sideCap_, size.inputWidth + Int(0, 64));
    size.inputHardwareHeight = std::min(sideCap_, size.inputHeight + Int(0, 64));
  }
  return size;
}

float SoakDice::RandomValue(const ParameterInfo& p) {
  const double kind = Uniform(0.0, 1.0);
  if (kind < 0.15) return p.min;
  if (kind < 0.3) return p.max;
  if (p.type == FF_TYPE_OPTION && !p.elements.empty() && kind < 0.6) {
    // An entry index plus a fraction lands between entries: with 3 entries, it can be anywhere
    // from 0 up to 3.
    return float(Int(0, int(p.elements.size()) - 1)) + float(Uniform(0.0, 1.0));  // between entries
  }
  if (p.type == FF_TYPE_BOOLEAN || p.type == FF_TYPE_EVENT) return Chance(0.5) ? 1.0f : 0.0f;
  return float(Uniform(p.min, p.max));
}

bool MayRefuse(const FrameHostSize& s) {
  const long w = s.outputWidth, h = s.outputHeight;
  // Counted in long so that 32 * h cannot overflow: w 1000 and h 31 give 1000 > 992, so this size
  // may be refused.
  return std::min({s.outputWidth, s.outputHeight, s.inputWidth, s.inputHeight}) < 3 || w > 32 * h || h > 32 * w;
}

}  // namespace vyr::host::cli
