#pragma once
// Clears memory targets to transparent black without disturbing the caller: framebuffer
// bindings, viewport, scissor test and clear colour are put back afterwards.
#include "framework/gpu/render_target.h"

namespace vyr::passes {

void ClearToTransparent(const gpu::RenderTarget& target);

}  // namespace vyr::passes
