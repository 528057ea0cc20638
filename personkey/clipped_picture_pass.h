#pragma once
// A picture that can hold colour above white (a float texture: a 16-bit composition) is
// clipped to premultiplied values, texel for texel, into a texture of the key's own before
// any pass reads it. Every pass, and the history they carry, then sees exactly the clipped
// picture rather than over-bright texels filtered together and clipped after, which moves
// edges and the decisions taken on them. An 8-bit picture cannot go over white and is read
// as the host gave it, at no cost.
#include <GL/glew.h>

#include <cstdint>

#include "framework/gpu/render_target.h"
#include "framework/passes/pass_unit.h"
#include "kit/FFGL.h"
#include "kit/ffglex/FFGLScreenQuad.h"

namespace vyr::personkey {

class ClippedPicturePass : public passes::FirstUsePassUnit {
 public:
  void Clean();
  // `input` as the key reads it: the host's own, or its clip in a texture without padding.
  // False when a clip is needed and cannot be made. In a frame (unit 0 selected, no texture
  // bound on it).
  bool Take(const ffglex::FFGLScreenQuad& quad, const FFGLTextureStruct& input, FFGLTextureStruct* taken);

 private:
  bool HoldsFloats(const FFGLTextureStruct& input);

  gpu::RenderTarget clipped_;
  // The format is asked once per texture and size, not every frame: a query can wait for a
  // driver that runs GL on another thread.
  GLuint askedTexture_ = 0;
  uint32_t askedWidth_ = 0;
  uint32_t askedHeight_ = 0;
  bool holdsFloats_ = false;
};

}  // namespace vyr::personkey
