/*
 * Keeps the grid-sized analysis targets matched to the field grid. Ensure returns early when the
 * size matches and every needed target exists; otherwise it re-creates the set and clears the
 * accumulating histories. Destroy frees everything and zeroes the size.
 */
#include "framework/gpu/field_targets.h"

#include "framework/gpu/target_clear.h"

namespace vyr::gpu {

// Motion and inertia count only when enabled, so enabling one at an unchanged size forces a
// rebuild.
bool FieldTargetSet::Complete(bool motionEnabled, bool inertiaEnabled) const {
  return maskWorkA.Exists() && maskWorkB.Exists() && maskField.Exists() && physics.Exists() && spring.Exists() && flowTerms.Exists() &&
         flowNeighbours.Exists() &&
         (!motionEnabled || motionField.Exists()) && (!inertiaEnabled || inertia.Exists());
}

bool FieldTargetSet::Ensure(const FieldGrid& grid, bool motionEnabled, bool inertiaEnabled, bool* rebuilt) {
  *rebuilt = false;
  // On this early return *rebuilt stays false.
  if (width == grid.width && height == grid.height && Complete(motionEnabled, inertiaEnabled)) return true;

  *rebuilt = true;
  const uint32_t w = uint32_t(grid.width);
  const uint32_t h = uint32_t(grid.height);
  bool ok = true;
  maskWorkA.Destroy();
  maskWorkB.Destroy();
  ok = maskWorkA.Create(w, h, GL_RGBA16F) && ok;
  ok = maskWorkB.Create(w, h, GL_RGBA16F) && ok;
  ok = maskField.Create(w, h, GL_RGBA16F) && ok;
  width = grid.width;
  height = grid.height;
  if (motionEnabled) ok = motionField.Create(w, h, GL_RGBA16F) && ok;
  ok = physics.Create(w, h, GL_RGBA16F) && ok;
  ok = spring.Create(w, h, GL_RGBA16F) && ok;
  flowTerms.Destroy();
  // One texel of border on every side: a 480 x 270 grid gives 482 x 272.
  ok = flowTerms.Create(w + 2, h + 2, GL_RGBA32F) && ok;
  flowNeighbours.Destroy();
  ok = flowNeighbours.Create(w + 2, h + 2, GL_RGBA32F) && ok;
  inertia.Destroy();
  // Destroyed every time, so disabling inertia frees it.
  if (inertiaEnabled) ok = inertia.Create(w, h, GL_RGBA16F) && ok;

  // Only these histories are cleared, so they start empty; the mask targets are not cleared.
  if (motionEnabled) ClearToTransparent(motionField);
  ClearToTransparent(physics);
  ClearToTransparent(spring);

  // A zero size fails the size check, so the next call rebuilds everything.
  if (!ok) {
    width = 0;
    height = 0;
  }
  return ok;
}

void FieldTargetSet::Destroy() {
  maskWorkA.Destroy();
  maskWorkB.Destroy();
  maskField.Destroy();
  motionField.Destroy();
  physics.Destroy();
  spring.Destroy();
  flowTerms.Destroy();
  flowNeighbours.Destroy();
  inertia.Destroy();
  width = 0;
  height = 0;
}

}  // namespace vyr::gpu
