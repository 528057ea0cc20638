#pragma once
// Clears targets to transparent black without disturbing the caller: the framebuffer
// bindings are put back, and the clear colour is never touched (glClearBuffer takes its own),
// so neither needs reading back. A scissor test would clip the clear; the frame keeps the
// host's off while it works offscreen.
#include "framework/gpu/ping_pong_pair.h"
#include "framework/gpu/render_target.h"

namespace vyr::gpu {

void ClearToTransparent(const RenderTarget& target);
void ClearToTransparent(const PingPongPair& pair);
// The first colour output of the draw framebuffer bound now.
void ClearBoundToTransparent();

}  // namespace vyr::gpu
