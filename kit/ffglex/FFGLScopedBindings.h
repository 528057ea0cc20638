#pragma once
// Scoped GL bindings: each binds in its constructor and puts back the host's default
// (or the remembered binding) when it leaves scope, so an early return cannot leak state.
// EndScope() restores early; the destructor then does nothing.
#include <GL/glew.h>

namespace ffglex {

// Binds a framebuffer for drawing and reading; restores the draw and read framebuffers
// that were bound before.
class ScopedFBOBinding {
 public:
  explicit ScopedFBOBinding(GLuint framebuffer) {
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previousDraw_);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previousRead_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  }
  ~ScopedFBOBinding() { EndScope(); }
  ScopedFBOBinding(const ScopedFBOBinding&) = delete;
  ScopedFBOBinding& operator=(const ScopedFBOBinding&) = delete;

  void EndScope() {
    if (ended_) return;
    ended_ = true;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(previousDraw_));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(previousRead_));
  }

 private:
  GLint previousDraw_ = 0;
  GLint previousRead_ = 0;
  bool ended_ = false;
};

// Makes a program current; restores program 0.
class ScopedShaderBinding {
 public:
  explicit ScopedShaderBinding(GLuint program) { glUseProgram(program); }
  ~ScopedShaderBinding() { EndScope(); }
  ScopedShaderBinding(const ScopedShaderBinding&) = delete;
  ScopedShaderBinding& operator=(const ScopedShaderBinding&) = delete;

  void EndScope() {
    if (ended_) return;
    ended_ = true;
    glUseProgram(0);
  }

 private:
  bool ended_ = false;
};

// Selects texture unit `unit` (0, 1, ...); restores unit 0.
class ScopedSamplerActivation {
 public:
  explicit ScopedSamplerActivation(GLuint unit) { glActiveTexture(GL_TEXTURE0 + unit); }
  ~ScopedSamplerActivation() { EndScope(); }
  ScopedSamplerActivation(const ScopedSamplerActivation&) = delete;
  ScopedSamplerActivation& operator=(const ScopedSamplerActivation&) = delete;

  void EndScope() {
    if (ended_) return;
    ended_ = true;
    glActiveTexture(GL_TEXTURE0);
  }

 private:
  bool ended_ = false;
};

// Binds a 2D texture on the selected unit; restores texture 0 on that same unit, even
// when another unit has been selected in the meantime.
class Scoped2DTextureBinding {
 public:
  explicit Scoped2DTextureBinding(GLuint texture) {
    glGetIntegerv(GL_ACTIVE_TEXTURE, &unit_);
    glBindTexture(GL_TEXTURE_2D, texture);
  }
  ~Scoped2DTextureBinding() { EndScope(); }
  Scoped2DTextureBinding(const Scoped2DTextureBinding&) = delete;
  Scoped2DTextureBinding& operator=(const Scoped2DTextureBinding&) = delete;

  void EndScope() {
    if (ended_) return;
    ended_ = true;
    GLint active = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    if (active != unit_) glActiveTexture(GLenum(unit_));
    glBindTexture(GL_TEXTURE_2D, 0);
    if (active != unit_) glActiveTexture(GLenum(active));
  }

 private:
  GLint unit_ = GL_TEXTURE0;
  bool ended_ = false;
};

// Binds a vertex array; restores vertex array 0.
class ScopedVAOBinding {
 public:
  explicit ScopedVAOBinding(GLuint vertexArray) { glBindVertexArray(vertexArray); }
  ~ScopedVAOBinding() { EndScope(); }
  ScopedVAOBinding(const ScopedVAOBinding&) = delete;
  ScopedVAOBinding& operator=(const ScopedVAOBinding&) = delete;

  void EndScope() {
    if (ended_) return;
    ended_ = true;
    glBindVertexArray(0);
  }

 private:
  bool ended_ = false;
};

}  // namespace ffglex
