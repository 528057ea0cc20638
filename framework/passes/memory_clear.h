#pragma once
// Clears a target to transparent black without disturbing the caller: framebuffer
// bindings, viewport and clear colour are put back afterwards. A scissor test would clip
// it; the frame keeps the host's off while it works offscreen.
#include "framework/gpu/render_target.h"

namespace vyr::passes {

void ClearToTransparent(const gpu::RenderTarget& target);

}  // namespace vyr::passes
