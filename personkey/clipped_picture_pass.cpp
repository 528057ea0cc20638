/*
 * Clips a float input picture into a 16-bit float target of the key's own and passes 8-bit inputs
 * through untouched. HoldsFloats caches the texture's component type per handle and size, and Take
 * uses it to decide whether to draw the clip and point the descriptor at it.
 */
#include "personkey/clipped_picture_pass.h"

#include "framework/gpu/full_screen_pass.h"
#include "kit/ffglex/FFGLScopedBindings.h"
#include "personkey/person_key_programs.h"

namespace vyr::personkey {

void ClippedPicturePass::Clean() {
  FirstUsePassUnit::Clean();
  clipped_.Destroy();
  // Zeroing the cached handle makes the next HoldsFloats query the driver again.
  askedTexture_ = 0;
}

bool ClippedPicturePass::HoldsFloats(const FFGLTextureStruct& input) {
  if (input.Handle != askedTexture_ || input.HardwareWidth != askedWidth_ || input.HardwareHeight != askedHeight_) {
    ffglex::Scoped2DTextureBinding bound(input.Handle, 0);
    GLint type = GL_NONE;
    // Reads level 0's red component type through a temporary binding on unit 0; GL_FLOAT marks a
    // float texture.
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_RED_TYPE, &type);
    holdsFloats_ = type == GL_FLOAT;
    askedTexture_ = input.Handle;
    askedWidth_ = input.HardwareWidth;
    askedHeight_ = input.HardwareHeight;
  }
  return holdsFloats_;
}

bool ClippedPicturePass::Take(const ffglex::FFGLScreenQuad& quad, const FFGLTextureStruct& input,
                              FFGLTextureStruct* taken) {
  *taken = input;
  // An 8-bit input needs nothing more, since taken already holds the host's descriptor.
  if (!HoldsFloats(input)) return true;
  if (!CompileOnFirstUse(PersonKeyPrograms().clippedPicture)) return false;
  // The clip is sized to the visible Width and Height rather than the hardware size, so it carries
  // no padding.
  if (!clipped_.Exists() || clipped_.Width() != input.Width || clipped_.Height() != input.Height) {
    clipped_.Destroy();
    if (!clipped_.Create(input.Width, input.Height, GL_RGBA16F)) return false;
  }
  {
    gpu::FullScreenPass pass(clipped_, shader_);
    pass.BindInput(0, "picture", input.Handle);
    pass.Draw(quad);
  }
  // The hardware size now equals the visible size. For example, a 1920x1080 picture held in a
  // 2048x2048 texture becomes a 1920x1080 clip on both counts.
  taken->Handle = clipped_.Texture();
  taken->HardwareWidth = input.Width;
  taken->HardwareHeight = input.Height;
  return true;
}

}  // namespace vyr::personkey
