#pragma once
// Size and scale rules of the frame schedule: the analysis grid, the render scale and size,
// and the sizes of the stabilised input, the effect memory, the echo frames and the pre-pass.
// Pure arithmetic with no GL, so every rule is tested without a context. Sizes are in texels.
#include <cstdint>

namespace vyr::sizes {

struct Size2 {
  int width = 0;
  int height = 0;
  bool operator==(const Size2& o) const { return width == o.width && height == o.height; }
  bool operator!=(const Size2& o) const { return !(*this == o); }
};

// Height of the 480-wide analysis grid for a viewport; a zero-sized viewport counts as 1 x 1.
int FieldGridHeight(int viewportWidth, int viewportHeight);

// Render scale from the "Render_Scale" option value (the chosen index as a float: 0 "Auto",
// 1 "Full", 2 "75%", 3 "50%"; anything else, NaN included, counts as "Auto").
float RenderScale(float renderScaleOption, int viewportWidth, int viewportHeight);

// Viewport times the render scale, each side at least 16.
Size2 RenderSize(int viewportWidth, int viewportHeight, float renderScale);

// A scale below 0.999 renders offscreen and is blitted up.
bool IsReducedScale(float renderScale);

// The inertia displacement filter moves to the field grid for render sizes above 4,000,000
// pixels, and only when the generic inertia runs at all.
bool InertiaPreFilterWanted(bool genericInertia, Size2 renderSize);

// Size of the stabilised input and motion reveal pairs: the input's allocated size (each side
// at least 1), limited to the render size when the scale is reduced.
Size2 StabilisedSize(int allocatedWidth, int allocatedHeight, float renderScale, Size2 renderSize);

// Effect memory size: the viewport times `memoryScale`, each side at least 8, shrunk evenly
// to at most 2,073,600 texels (1920 x 1080).
Size2 MemorySize(int viewportWidth, int viewportHeight, double memoryScale);
// Echo frames follow the memory's rule with their own scale.
inline Size2 EchoSize(int viewportWidth, int viewportHeight, double echoScale) {
  return MemorySize(viewportWidth, viewportHeight, echoScale);
}

// Pre-pass size from the render size: at least 720 lines for taller outputs, full size up to
// 720 lines, at most max(4096, budget) texels; fixed cells (width above 0) replace all that.
Size2 PreSize(Size2 renderSize, double preScale, double preBudget, Size2 preCells);

}  // namespace vyr::sizes
