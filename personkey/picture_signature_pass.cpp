/*
 * Computes the picture's signature: it draws the visible part of the input into a 16x16 float
 * target and reads that target back to the CPU. The target is made on the first Read and kept
 * until Clean.
 */
#include "personkey/picture_signature_pass.h"

#include "framework/gpu/full_screen_pass.h"
#include "kit/ffglex/FFGLScopedBindings.h"
#include "personkey/person_key_programs.h"

namespace vyr::personkey {

bool PictureSignaturePass::Init() { return CompileWith(PersonKeyPrograms().pictureSignature); }

void PictureSignaturePass::Clean() {
  PassUnit::Clean();
  cells_.Destroy();
}

std::vector<float> PictureSignaturePass::Read(const ffglex::FFGLScreenQuad& quad, GLuint picture, float maxU,
                                              float maxV) {
  // When the target cannot be made, the caller gets an empty vector and no draw happens. A later
  // Read tries to make it again.
  if (!cells_.Exists() && !cells_.Create(kSignatureCells, kSignatureCells, GL_RGBA32F)) return {};
  {
    // The inner scope ends the pass object before the target's framebuffer is bound for reading.
    gpu::FullScreenPass pass(cells_, shader_);
    pass.BindInput(0, "inputTexture", picture);
    shader_.Set("maxUV", maxU, maxV);
    // Each cell spans 1/16 of the target in both directions.
    shader_.Set("cellSize", 1.0f / float(kSignatureCells), 1.0f / float(kSignatureCells));
    pass.Draw(quad);
  }
  // The buffer holds 16 * 16 cells * 4 channels = 1024 floats, about 4 KB.
  std::vector<float> cells(size_t(kSignatureCells) * kSignatureCells * 4);
  // Tight packing makes the rows lie end to end in `cells`, so cell (x, y) starts at float (y * 16
  // + x) * 4.
  const ffglex::ScopedDefaultPixelStore tightlyPacked;
  ffglex::ScopedFBOBinding reading(cells_.Framebuffer());
  glReadPixels(0, 0, kSignatureCells, kSignatureCells, GL_RGBA, GL_FLOAT, cells.data());
  return cells;
}

}  // namespace vyr::personkey
