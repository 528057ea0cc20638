#pragma once
// Clears targets to transparent black without disturbing the caller: the framebuffer
// bindings are put back, and the clear colour is never touched (glClearBuffer takes its own),
// so neither needs reading back. The scissor test is off while a target is cleared.
#include "framework/gpu/ping_pong_pair.h"
#include "framework/gpu/render_target.h"

namespace vyr::gpu {

void ClearToTransparent(const RenderTarget& target);
void ClearToTransparent(const PingPongPair& pair);
// The first colour output of the draw framebuffer bound now.
void ClearBoundToTransparent();

}  // namespace vyr::gpu
