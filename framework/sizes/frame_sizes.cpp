/*
 * Turns viewport, option and budget values into texel sizes through clamping, rounding and area
 * capping. Each result keeps its sides at a fixed minimum and saturates instead of overflowing
 * int. CapArea is the shared area rule for the memory, echo and pre-pass sizes.
 */
#include "framework/sizes/frame_sizes.h"

#include <algorithm>
#include <cmath>

namespace vyr::sizes {
namespace {

constexpr int kFieldGridWidth = 480;
constexpr double kAutoScaleArea = 8294400.0;  // 3840 x 2160
constexpr double kAutoScaleThreshold = 0.92;  // lets outputs up to ~18 % above 4K stay full size
constexpr double kInertiaPreFilterPixels = 4000000.0;
constexpr double kMemoryTexelCap = 2073600.0;  // 1920 x 1080
constexpr int kMinRenderSide = 16;
constexpr int kMinMemorySide = 8;
constexpr int kPreMinLines = 720;
constexpr double kPreMinBudget = 4096.0;

// Rounds halves away from zero into an int, saturating instead of overflowing.
int RoundToInt(double v) {
  // The negated comparisons also catch NaN, which fails both tests and lands on the lower bound.
  if (!(v > -2147483647.0)) return -2147483647;
  if (!(v < 2147483647.0)) return 2147483647;
  return int(std::lround(v));
}

// Truncates toward zero with the same saturation, NaN included, so a capped side never rounds up
// past the area cap.
int TruncToInt(double v) {
  if (!(v > -2147483647.0)) return -2147483647;
  if (!(v < 2147483647.0)) return 2147483647;
  return int(v);
}

// Shrinks both sides by one factor so the area is at most `cap`, each side staying >= minSide.
Size2 CapArea(Size2 size, double cap, int minSide) {
  double area = double(size.width) * double(size.height);
  if (area <= cap) return size;
  // f is sqrt(cap / area). For example, 3840 x 2160 against 2,073,600 gives f = 0.5 and 1920 x
  // 1080.
  double f = 1.0 / std::sqrt(area / cap);
  return {std::max(minSide, TruncToInt(size.width * f)), std::max(minSide, TruncToInt(size.height * f))};
}

}  // namespace

int FieldGridHeight(int viewportWidth, int viewportHeight) {
  double w = std::max(viewportWidth, 1);
  double h = std::max(viewportHeight, 1);
  return std::max(16, RoundToInt(kFieldGridWidth * h / w));
}

float RenderScale(float renderScaleOption, int viewportWidth, int viewportHeight) {
  // In Auto, 7680 x 4320 gives s = sqrt(8294400 / 33177600) = 0.5. A 4096 x 2160 output gives s ≈
  // 0.968, which is not below 0.92, so it stays at 1.0.
  double choice = std::round(double(renderScaleOption));  // NaN matches no choice: Auto
  if (choice == 1.0) return 1.0f;
  if (choice == 2.0) return 0.75f;
  if (choice == 3.0) return 0.5f;
  double area = double(viewportWidth) * double(viewportHeight);
  // A zero, one-texel or negative area skips the square root and renders at full scale.
  if (area > 1.0) {
    double s = std::sqrt(kAutoScaleArea / area);
    if (s < kAutoScaleThreshold) return float(s);
  }
  return 1.0f;
}

Size2 RenderSize(int viewportWidth, int viewportHeight, float renderScale) {
  // Single precision on purpose: the render size is defined by lroundf of a float product.
  return {std::max(kMinRenderSide, RoundToInt(float(viewportWidth) * renderScale)),
          std::max(kMinRenderSide, RoundToInt(float(viewportHeight) * renderScale))};
}

bool IsReducedScale(float renderScale) { return renderScale < 0.999f; }

bool InertiaPreFilterWanted(bool genericInertia, Size2 renderSize) {
  return genericInertia && double(renderSize.width) * double(renderSize.height) > kInertiaPreFilterPixels;
}

Size2 StabilisedSize(int allocatedWidth, int allocatedHeight, float renderScale, Size2 renderSize) {
  Size2 size{std::max(1, allocatedWidth), std::max(1, allocatedHeight)};
  // At full scale the allocated size is kept even when it exceeds the render size.
  if (IsReducedScale(renderScale)) {
    size.width = std::min(size.width, renderSize.width);
    size.height = std::min(size.height, renderSize.height);
  }
  return size;
}

Size2 MemorySize(int viewportWidth, int viewportHeight, double memoryScale) {
  Size2 size{std::max(kMinMemorySide, RoundToInt(viewportWidth * memoryScale)),
             std::max(kMinMemorySide, RoundToInt(viewportHeight * memoryScale))};
  return CapArea(size, kMemoryTexelCap, kMinMemorySide);
}

Size2 PreSize(Size2 renderSize, double preScale, double preBudget, Size2 preCells) {
  // Fixed cells bypass the line rule and the budget, so no cap applies to them.
  if (preCells.width > 0) return preCells;
  double s = preScale;
  double rh = renderSize.height;
  // For 2160 lines at 0.5 the pass gets 1080 lines. For 1200 lines, 600 is too few, so s becomes
  // 0.6 for 720 lines. For 600 lines, 0.5 is raised to 1.0, while a scale above 1 is kept.
  if (rh > kPreMinLines) {
    if (rh * s < kPreMinLines) s = kPreMinLines / rh;
  } else if (rh * s < rh) {
    s = 1.0;
  }
  Size2 size{std::max(kMinMemorySide, RoundToInt(renderSize.width * s)),
             std::max(kMinMemorySide, RoundToInt(rh * s))};
  // The budget can still take the pass below 720 lines. For example, 1920 x 1080 against 1,036,800
  // texels becomes 1357 x 763.
  return CapArea(size, std::max(kPreMinBudget, preBudget), kMinMemorySide);
}

}  // namespace vyr::sizes
