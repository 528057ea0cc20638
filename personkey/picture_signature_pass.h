#pragma once
// The picture's signature for telling a cut: the mean colour of each cell of a coarse grid
// over the visible part of the input, drawn on the GPU and read back (a few kilobytes; the
// readback waits for the frame's earlier GL work).
#include <GL/glew.h>

#include <vector>

#include "framework/gpu/render_target.h"
#include "framework/passes/pass_unit.h"
#include "kit/ffglex/FFGLScreenQuad.h"

namespace vyr::personkey {

constexpr int kSignatureCells = 16;  // a side

class PictureSignaturePass : public passes::PassUnit {
 public:
  bool Init();
  void Clean();
  // RGBA per cell, rows bottom first; empty when the target cannot be made.
  std::vector<float> Read(const ffglex::FFGLScreenQuad& quad, GLuint picture, float maxU, float maxV);

 private:
  gpu::RenderTarget cells_;
};

}  // namespace vyr::personkey
