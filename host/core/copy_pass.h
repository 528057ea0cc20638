#pragma once
// The plainest full-screen pass: one draw that reads the host's input texture and writes
// the bound framebuffer. The benchmark's yardstick for a plugin's cost. Needs a current
// context; leaves the state contract's default state behind.
#include <cstdint>
#include <string>

#include "kit/FFGL.h"

namespace vyr::host {

class CopyPass {
 public:
  bool Create(std::string* error);
  void Destroy();  // context current
  // Draws into the bound framebuffer over the current viewport.
  void Draw(const FFGLTextureStruct& input) const;

 private:
  uint32_t program_ = 0;
  uint32_t vertexArray_ = 0;
  int maxUVLocation_ = -1;
};

}  // namespace vyr::host
