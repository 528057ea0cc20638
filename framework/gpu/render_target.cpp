#include "framework/gpu/render_target.h"

#include "kit/ffglex/FFGLScopedBindings.h"

namespace vyr::gpu {

bool RenderTarget::Create(uint32_t width, uint32_t height, GLenum internalFormat) {
  if (framebuffer_) return false;
  // Sizes GL would answer with an error (a host's degenerate viewport leads here) fail
  // without a GL call.
  GLint largest = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
  if (width == 0 || height == 0 || width > uint32_t(largest) || height > uint32_t(largest)) return false;
  width_ = width;
  height_ = height;
  format_ = internalFormat;
  framebuffer_ = ffglex::GLFramebuffer::Make();
  texture_ = ffglex::GLTexture::Make();
  if (!framebuffer_ || !texture_) {
    Destroy();
    return false;
  }
  {
    ffglex::Scoped2DTextureBinding textureBinding(texture_.Name());
    // Integer texels cannot be filtered: they are read with texelFetch.
    bool integer = internalFormat == GL_RGBA32UI;
    GLenum pixelFormat = integer ? GL_RGBA_INTEGER : GL_RGBA;
    GLenum pixelType = internalFormat == GL_RGBA8 ? GL_UNSIGNED_BYTE : integer ? GL_UNSIGNED_INT : GL_FLOAT;
    GLint filter = integer ? GL_NEAREST : GL_LINEAR;
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(internalFormat), GLsizei(width), GLsizei(height), 0, pixelFormat, pixelType,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  }
  // A level 0 that could not be allocated leaves the attachment incomplete, so the status
  // check below also catches a failed allocation.
  GLenum status = 0;
  {
    ffglex::ScopedFBOBinding framebufferBinding(framebuffer_.Name());
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_.Name(), 0);
    status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  }
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    Destroy();
    return false;
  }
  return true;
}

void RenderTarget::Destroy() {
  framebuffer_.Reset();
  texture_.Reset();
  width_ = 0;
  height_ = 0;
  format_ = 0;
}

}  // namespace vyr::gpu
