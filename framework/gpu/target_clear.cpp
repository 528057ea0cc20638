/*
 * Each target is cleared inside a PassScope, so the scissor test is off and the framebuffers and
 * viewport come back afterwards. An empty target is skipped, and a pair is cleared as two separate
 * targets.
 */
#include "framework/gpu/target_clear.h"

#include "framework/gpu/pass_scope.h"

namespace vyr::gpu {

void ClearToTransparent(const RenderTarget& target) {
  if (!target.Exists()) return;
  PassScope scope(target);
  ClearBoundToTransparent();
}

void ClearToTransparent(const PingPongPair& pair) {
  ClearToTransparent(pair.targets[0]);
  ClearToTransparent(pair.targets[1]);
}

void ClearBoundToTransparent() {
  static constexpr GLfloat kTransparent[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  // Draw buffer 0 of GL_COLOR is the bound draw framebuffer's first colour output.
  glClearBufferfv(GL_COLOR, 0, kTransparent);
}

}  // namespace vyr::gpu
