#pragma once
// The GL state every plugin call must find and leave (ffgl-abi §5.5), plus the host's
// framebuffer binding and viewport, which a call must restore. Needs a current context.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vyr::host {

// glGetIntegerv of one value.
int GLInteger(unsigned name);

struct HostFramebufferState {
  uint32_t drawFramebuffer = 0;
  uint32_t readFramebuffer = 0;
  std::array<int, 4> viewport{};  // x, y, width, height
};

HostFramebufferState CaptureHostFramebufferState();

// One readable line per broken rule ("blend is enabled", "texture unit 3 has 2D texture 7
// bound", "viewport is 0 0 64 64, the host had 0 0 640 360"); empty when every rule holds.
// Leaves the state as it found it.
std::vector<std::string> CheckGLStateContract(const HostFramebufferState& expected);

// Puts every state of the contract to its required value (not the framebuffer or viewport).
void ResetGLStateToContract();

}  // namespace vyr::host
