#pragma once
// One 2D colour texture with its framebuffer (linear filtering, clamp to edge; nearest for
// the integer format). Owned by
// the member that holds it; Destroy in Clean, the destructor makes no GL call.
#include <GL/glew.h>

#include <cstdint>

namespace vyr::gpu {

class RenderTarget {
 public:
  RenderTarget() = default;
  RenderTarget(const RenderTarget&) = delete;
  RenderTarget& operator=(const RenderTarget&) = delete;

  // internalFormat: GL_RGBA8, GL_RGBA16F, GL_RGBA32F or GL_RGBA32UI. Fails without touching a target
  // that still exists; any other failure leaves it empty. Keeps the framebuffer bindings.
  bool Create(uint32_t width, uint32_t height, GLenum internalFormat);
  // Harmless on an empty target.
  void Destroy();

  bool Exists() const { return framebuffer_ != 0; }
  GLuint Framebuffer() const { return framebuffer_; }
  GLuint Texture() const { return texture_; }
  uint32_t Width() const { return width_; }
  uint32_t Height() const { return height_; }
  GLenum Format() const { return format_; }

 private:
  uint32_t width_ = 0;
  uint32_t height_ = 0;
  GLenum format_ = 0;
  GLuint framebuffer_ = 0;
  GLuint texture_ = 0;
};

}  // namespace vyr::gpu
