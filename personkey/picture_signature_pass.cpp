#include "personkey/picture_signature_pass.h"

#include <array>

#include "framework/gpu/full_screen_pass.h"
#include "kit/ffglex/FFGLScopedBindings.h"
#include "personkey/person_key_programs.h"

namespace vyr::personkey {

namespace {

// Packs rows tightly whatever the host left in the pixel pack state, and puts it back.
class ScopedTightPacking {
 public:
  ScopedTightPacking() {
    for (size_t i = 0; i < kNames.size(); ++i) {
      glGetIntegerv(kNames[i], &saved_[i]);
      glPixelStorei(kNames[i], kNames[i] == GL_PACK_ALIGNMENT ? 4 : 0);
    }
  }
  ~ScopedTightPacking() {
    for (size_t i = 0; i < kNames.size(); ++i) glPixelStorei(kNames[i], saved_[i]);
  }
  ScopedTightPacking(const ScopedTightPacking&) = delete;
  ScopedTightPacking& operator=(const ScopedTightPacking&) = delete;

 private:
  static constexpr std::array<GLenum, 5> kNames = {GL_PACK_ALIGNMENT, GL_PACK_ROW_LENGTH, GL_PACK_SKIP_PIXELS,
                                                   GL_PACK_SKIP_ROWS, GL_PACK_SWAP_BYTES};
  std::array<GLint, 5> saved_{};
};

}  // namespace

bool PictureSignaturePass::Init() { return CompileWith(PersonKeyPrograms().pictureSignature); }

void PictureSignaturePass::Clean() {
  PassUnit::Clean();
  cells_.Destroy();
}

std::vector<float> PictureSignaturePass::Read(const ffglex::FFGLScreenQuad& quad, GLuint picture, float maxU,
                                              float maxV) {
  if (!cells_.Exists() && !cells_.Create(kSignatureCells, kSignatureCells, GL_RGBA32F)) return {};
  {
    gpu::FullScreenPass pass(cells_, shader_);
    pass.BindInput(0, "inputTexture", picture);
    shader_.Set("maxUV", maxU, maxV);
    shader_.Set("cellSize", 1.0f / float(kSignatureCells), 1.0f / float(kSignatureCells));
    pass.Draw(quad);
  }
  std::vector<float> cells(size_t(kSignatureCells) * kSignatureCells * 4);
  ffglex::ScopedPixelBuffersUnbound noPackBuffer;
  ScopedTightPacking packing;
  ffglex::ScopedFBOBinding reading(cells_.Framebuffer());
  glReadPixels(0, 0, kSignatureCells, kSignatureCells, GL_RGBA, GL_FLOAT, cells.data());
  return cells;
}

}  // namespace vyr::personkey
