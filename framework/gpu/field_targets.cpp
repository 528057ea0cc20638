#include "framework/gpu/field_targets.h"

#include "kit/ffglex/FFGLScopedBindings.h"

namespace vyr::gpu {

namespace {

void ClearToTransparent(const RenderTarget& target) {
  ffglex::ScopedFBOBinding binding(target.Framebuffer());
  glViewport(0, 0, GLsizei(target.Width()), GLsizei(target.Height()));
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  glClear(GL_COLOR_BUFFER_BIT);
}

void ClearPair(const PingPongPair& pair) {
  ClearToTransparent(pair.targets[0]);
  ClearToTransparent(pair.targets[1]);
}

}  // namespace

bool FieldTargetSet::Complete(bool motionEnabled, bool inertiaEnabled) const {
  return maskWorkA.Exists() && maskWorkB.Exists() && maskField.Exists() && physics.Exists() && spring.Exists() &&
         (!motionEnabled || motionField.Exists()) && (!inertiaEnabled || inertia.Exists());
}

bool FieldTargetSet::Ensure(const FieldGrid& grid, bool motionEnabled, bool inertiaEnabled, bool* rebuilt) {
  *rebuilt = false;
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
  inertia.Destroy();
  if (inertiaEnabled) ok = inertia.Create(w, h, GL_RGBA16F) && ok;

  GLint viewport[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_VIEWPORT, viewport);
  GLfloat clearColour[4] = {0, 0, 0, 0};
  glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColour);
  if (motionEnabled && motionField.Exists()) ClearPair(motionField);
  if (physics.Exists()) ClearPair(physics);
  if (spring.Exists()) ClearPair(spring);
  glClearColor(clearColour[0], clearColour[1], clearColour[2], clearColour[3]);
  glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);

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
  inertia.Destroy();
  width = 0;
  height = 0;
}

}  // namespace vyr::gpu
