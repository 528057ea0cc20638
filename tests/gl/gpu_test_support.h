#pragma once
// Helpers for GL tests of passes and GPU resources: float textures from data, read-back,
// and a second GL context that puts the test context back when it goes.
#include <EGL/egl.h>
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/gpu/render_target.h"
#include "host/core/headless_gl_context.h"

namespace vyr::test {

// RGBA float texels of a target, rows bottom first.
inline std::vector<float> ReadTarget(const gpu::RenderTarget& target) {
  std::vector<float> texels(size_t(target.Width()) * target.Height() * 4);
  GLint previousRead = 0;
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previousRead);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, target.Framebuffer());
  glReadPixels(0, 0, GLsizei(target.Width()), GLsizei(target.Height()), GL_RGBA, GL_FLOAT, texels.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(previousRead));
  return texels;
}

// Fills a target's texture with RGBA float texels (rows bottom first).
inline void UploadTarget(const gpu::RenderTarget& target, const std::vector<float>& texels) {
  glBindTexture(GL_TEXTURE_2D, target.Texture());
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, GLsizei(target.Width()), GLsizei(target.Height()), GL_RGBA, GL_FLOAT,
                  texels.data());
  glBindTexture(GL_TEXTURE_2D, 0);
}

// A second context, current while this object lives; the previous one is current again after.
class SecondGLContext {
 public:
  SecondGLContext()
      : display_(eglGetCurrentDisplay()),
        draw_(eglGetCurrentSurface(EGL_DRAW)),
        read_(eglGetCurrentSurface(EGL_READ)),
        previous_(eglGetCurrentContext()) {
    std::string error;
    created_ = context_.Create(&error);
    EXPECT_TRUE(created_) << error;
  }
  ~SecondGLContext() {
    context_.Destroy();
    eglMakeCurrent(display_, draw_, read_, previous_);
  }
  bool IsCurrent() const { return created_ && eglGetCurrentContext() != previous_; }

 private:
  EGLDisplay display_;
  EGLSurface draw_;
  EGLSurface read_;
  EGLContext previous_;
  host::HeadlessGLContext context_;
  bool created_ = false;
};

}  // namespace vyr::test
