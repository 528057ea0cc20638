#pragma once
// The analysis targets sized by the field grid, all GL_RGBA16F, owned by the effect
// instance. Ensure() runs at the start of every frame; a rebuild resets every history.
#include "framework/gpu/field_grid.h"
#include "framework/gpu/ping_pong_pair.h"
#include "framework/gpu/render_target.h"

namespace vyr::gpu {

struct FieldTargetSet {
  RenderTarget maskWorkA;  // mask pass output, then the finished blur
  RenderTarget maskWorkB;  // horizontal blur temporary
  PingPongPair maskField;
  PingPongPair motionField;  // only when the motion field is enabled
  PingPongPair physics;
  PingPongPair spring;
  RenderTarget flowTerms;  // physics signal gradient and derivative: GL_RGBA32F, one texel
                           // larger than the grid on every side
  RenderTarget flowNeighbours;  // physics velocity and mask small blur, laid out as flowTerms
  RenderTarget inertia;  // only when generic inertia is enabled
  int width = 0;         // size the set was built at; 0 when it must be rebuilt
  int height = 0;

  // Makes the set match the grid. True when ready; *rebuilt tells whether it was re-created
  // this call (the physics clock must then be forgotten). On failure the set is rebuilt
  // in full on the next call. Keeps the framebuffer bindings and the viewport.
  bool Ensure(const FieldGrid& grid, bool motionEnabled, bool inertiaEnabled, bool* rebuilt);
  // Destroys every member and forgets the size.
  void Destroy();

 private:
  bool Complete(bool motionEnabled, bool inertiaEnabled) const;
};

}  // namespace vyr::gpu
