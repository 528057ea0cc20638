#pragma once
// One 2D colour texture with its framebuffer (linear filtering, clamp to edge; nearest for
// the integer format). Move-only and empty after a move; its objects go with Destroy or the
// destruction, with the context that made them current.
#include <GL/glew.h>

#include <cstdint>
#include <utility>

#include "kit/ffglex/FFGLObject.h"

namespace vyr::gpu {

class RenderTarget {
 public:
  RenderTarget() = default;
  RenderTarget(RenderTarget&& other) noexcept { *this = std::move(other); }
  RenderTarget& operator=(RenderTarget&& other) noexcept {
    framebuffer_ = std::move(other.framebuffer_);
    texture_ = std::move(other.texture_);
    width_ = std::exchange(other.width_, 0);
    height_ = std::exchange(other.height_, 0);
    format_ = std::exchange(other.format_, 0);
    return *this;
  }

  // internalFormat: GL_RGBA8, GL_RGBA16F, GL_RGBA32F or GL_RGBA32UI. Fails without touching a target
  // that still exists; any other failure leaves it empty. Keeps the framebuffer bindings.
  bool Create(uint32_t width, uint32_t height, GLenum internalFormat);
  // Harmless on an empty target.
  void Destroy();

  bool Exists() const { return bool(framebuffer_); }
  GLuint Framebuffer() const { return framebuffer_.Name(); }
  GLuint Texture() const { return texture_.Name(); }
  uint32_t Width() const { return width_; }
  uint32_t Height() const { return height_; }
  GLenum Format() const { return format_; }

 private:
  ffglex::GLFramebuffer framebuffer_;
  ffglex::GLTexture texture_;
  uint32_t width_ = 0;
  uint32_t height_ = 0;
  GLenum format_ = 0;
};

}  // namespace vyr::gpu
