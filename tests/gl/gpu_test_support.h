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

// After a pass run with `hostFramebuffer` bound and `viewport` set: both framebuffer bindings
// and the viewport are back, program 0, unit 0 selected, no vertex array, and units 0 to
// inputUnits - 1 hold no 2D texture.
inline void ExpectStateAfterPass(GLuint hostFramebuffer, const GLint (&viewport)[4], unsigned inputUnits) {
  GLint value = -1;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &value);
  EXPECT_EQ(value, GLint(hostFramebuffer));
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &value);
  EXPECT_EQ(value, GLint(hostFramebuffer));
  GLint now[4] = {};
  glGetIntegerv(GL_VIEWPORT, now);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(now[i], viewport[i]) << "viewport component " << i;
  glGetIntegerv(GL_CURRENT_PROGRAM, &value);
  EXPECT_EQ(value, 0);
  glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &value);
  EXPECT_EQ(value, 0);
  glGetIntegerv(GL_ACTIVE_TEXTURE, &value);
  EXPECT_EQ(value, GL_TEXTURE0);
  for (unsigned unit = 0; unit < inputUnits; ++unit) {
    glActiveTexture(GL_TEXTURE0 + unit);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &value);
    EXPECT_EQ(value, 0) << "unit " << unit;
  }
  glActiveTexture(GL_TEXTURE0);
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
