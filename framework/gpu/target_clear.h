#pragma once
// Clears targets to transparent black without disturbing the caller: framebuffer bindings,
// viewport and clear colour are put back afterwards. A scissor test would clip the clear;
// the frame keeps the host's off while it works offscreen.
#include "framework/gpu/ping_pong_pair.h"
#include "framework/gpu/render_target.h"

namespace vyr::gpu {

void ClearToTransparent(const RenderTarget& target);
void ClearToTransparent(const PingPongPair& pair);

}  // namespace vyr::gpu
