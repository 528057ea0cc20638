#pragma once
// Scoped GL bindings: each binds in its constructor and puts back what was bound before
// when it leaves scope, so an early return cannot leak state and nested scopes unwind in
// order. EndScope() restores early; the destructor then does nothing.
// Each reads the previous binding from GL, unless the caller already knows it (the state
// contract's defaults, or what a frame saved once): every read can stall a driver that
// runs GL on another thread.
#include <GL/glew.h>

#include <cstddef>

namespace ffglex {

struct FramebufferBindings {
  GLuint draw = 0;
  GLuint read = 0;
};

// Binds a framebuffer for drawing and reading; restores the draw and read framebuffers
// that were bound before.
class ScopedFBOBinding {
 public:
  explicit ScopedFBOBinding(GLuint framebuffer) {
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previousDraw_);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previousRead_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  }
  ScopedFBOBinding(GLuint framebuffer, FramebufferBindings previous)
      : previousDraw_(GLint(previous.draw)), previousRead_(GLint(previous.read)) {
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

// Makes a program current; restores the program that was current.
class ScopedShaderBinding {
 public:
  explicit ScopedShaderBinding(GLuint program) {
    glGetIntegerv(GL_CURRENT_PROGRAM, &previous_);
    glUseProgram(program);
  }
  ScopedShaderBinding(GLuint program, GLuint previous) : previous_(GLint(previous)) { glUseProgram(program); }
  ~ScopedShaderBinding() { EndScope(); }
  ScopedShaderBinding(const ScopedShaderBinding&) = delete;
  ScopedShaderBinding& operator=(const ScopedShaderBinding&) = delete;

  void EndScope() {
    if (ended_) return;
    ended_ = true;
    glUseProgram(GLuint(previous_));
  }

 private:
  GLint previous_ = 0;
  bool ended_ = false;
};

// Selects texture unit `unit` (0, 1, ...); restores the unit that was selected.
class ScopedSamplerActivation {
 public:
  explicit ScopedSamplerActivation(GLuint unit) {
    glGetIntegerv(GL_ACTIVE_TEXTURE, &previous_);
    glActiveTexture(GL_TEXTURE0 + unit);
  }
  ScopedSamplerActivation(GLuint unit, GLuint previousUnit) : previous_(GLint(GL_TEXTURE0 + previousUnit)) {
    glActiveTexture(GL_TEXTURE0 + unit);
  }
  ~ScopedSamplerActivation() { EndScope(); }
  ScopedSamplerActivation(const ScopedSamplerActivation&) = delete;
  ScopedSamplerActivation& operator=(const ScopedSamplerActivation&) = delete;

  void EndScope() {
    if (ended_) return;
    ended_ = true;
    glActiveTexture(GLenum(previous_));
  }

 private:
  GLint previous_ = GL_TEXTURE0;
  bool ended_ = false;
};

// Binds a 2D texture on the selected unit; restores the texture that was bound on that same
// unit, even when another unit has been selected in the meantime. Given the previous
// texture, it reads nothing and the unit must still be selected when the scope ends.
class Scoped2DTextureBinding {
 public:
  explicit Scoped2DTextureBinding(GLuint texture) {
    glGetIntegerv(GL_ACTIVE_TEXTURE, &unit_);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous_);
    glBindTexture(GL_TEXTURE_2D, texture);
  }
  Scoped2DTextureBinding(GLuint texture, GLuint previous) : previous_(GLint(previous)), unitStaysSelected_(true) {
    glBindTexture(GL_TEXTURE_2D, texture);
  }
  ~Scoped2DTextureBinding() { EndScope(); }
  Scoped2DTextureBinding(const Scoped2DTextureBinding&) = delete;
  Scoped2DTextureBinding& operator=(const Scoped2DTextureBinding&) = delete;

  void EndScope() {
    if (ended_) return;
    ended_ = true;
    if (unitStaysSelected_) {
      glBindTexture(GL_TEXTURE_2D, GLuint(previous_));
      return;
    }
    GLint active = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    if (active != unit_) glActiveTexture(GLenum(unit_));
    glBindTexture(GL_TEXTURE_2D, GLuint(previous_));
    if (active != unit_) glActiveTexture(GLenum(active));
  }

 private:
  GLint unit_ = GL_TEXTURE0;
  GLint previous_ = 0;
  bool unitStaysSelected_ = false;
  bool ended_ = false;
};

// Binds a vertex array; restores the vertex array that was bound.
class ScopedVAOBinding {
 public:
  explicit ScopedVAOBinding(GLuint vertexArray) {
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &previous_);
    glBindVertexArray(vertexArray);
  }
  ScopedVAOBinding(GLuint vertexArray, GLuint previous) : previous_(GLint(previous)) { glBindVertexArray(vertexArray); }
  ~ScopedVAOBinding() { EndScope(); }
  ScopedVAOBinding(const ScopedVAOBinding&) = delete;
  ScopedVAOBinding& operator=(const ScopedVAOBinding&) = delete;

  void EndScope() {
    if (ended_) return;
    ended_ = true;
    glBindVertexArray(GLuint(previous_));
  }

 private:
  GLint previous_ = 0;
  bool ended_ = false;
};

// Unbinds the pixel unpack and pack buffers; binds back the ones that were bound. While a
// host's unpack buffer is bound, allocating a texture from a null pointer reads from it
// (and fails if it is small), and a readback would write into the pack buffer.
class ScopedPixelBuffersUnbound {
 public:
  ScopedPixelBuffersUnbound() {
    glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &unpack_);
    glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &pack_);
    if (unpack_ != 0) glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    if (pack_ != 0) glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  }
  ~ScopedPixelBuffersUnbound() {
    if (unpack_ != 0) glBindBuffer(GL_PIXEL_UNPACK_BUFFER, GLuint(unpack_));
    if (pack_ != 0) glBindBuffer(GL_PIXEL_PACK_BUFFER, GLuint(pack_));
  }
  ScopedPixelBuffersUnbound(const ScopedPixelBuffersUnbound&) = delete;
  ScopedPixelBuffersUnbound& operator=(const ScopedPixelBuffersUnbound&) = delete;

 private:
  GLint unpack_ = 0;
  GLint pack_ = 0;
};

// Keeps what a host bound on one uniform block binding point (whole buffer or range) and
// on the generic uniform buffer target, which binding a point also sets; the scope may bind
// anything there meanwhile.
class ScopedUniformBufferPoint {
 public:
  explicit ScopedUniformBufferPoint(GLuint point) : point_(point) {
    glGetIntegerv(GL_UNIFORM_BUFFER_BINDING, &generic_);
    glGetIntegeri_v(GL_UNIFORM_BUFFER_BINDING, point, &buffer_);
    glGetInteger64i_v(GL_UNIFORM_BUFFER_START, point, &start_);
    glGetInteger64i_v(GL_UNIFORM_BUFFER_SIZE, point, &size_);
  }
  ~ScopedUniformBufferPoint() {
    // A size of 0 is a whole buffer (or none) bound.
    if (size_ > 0) {
      glBindBufferRange(GL_UNIFORM_BUFFER, point_, GLuint(buffer_), GLintptr(start_), GLsizeiptr(size_));
    } else {
      glBindBufferBase(GL_UNIFORM_BUFFER, point_, GLuint(buffer_));
    }
    glBindBuffer(GL_UNIFORM_BUFFER, GLuint(generic_));
  }
  ScopedUniformBufferPoint(const ScopedUniformBufferPoint&) = delete;
  ScopedUniformBufferPoint& operator=(const ScopedUniformBufferPoint&) = delete;

 private:
  GLuint point_;
  GLint generic_ = 0;
  GLint buffer_ = 0;
  GLint64 start_ = 0;
  GLint64 size_ = 0;
};

// Puts every pixel store setting (row length, skips, alignment, byte order, for unpacking
// and packing) at GL's default and both pixel buffers unbound, for an upload or readback of
// the plugin's own memory; puts the host's settings and buffers back. A host's row length
// and skips would send an upload from a small array far past its end.
class ScopedDefaultPixelStore {
 public:
  ScopedDefaultPixelStore() {
    for (size_t i = 0; i < kSettings; ++i) {
      glGetIntegerv(kStore[i].name, &previous_[i]);
      if (previous_[i] != kStore[i].standard) glPixelStorei(kStore[i].name, kStore[i].standard);
    }
  }
  ~ScopedDefaultPixelStore() {
    for (size_t i = 0; i < kSettings; ++i) {
      if (previous_[i] != kStore[i].standard) glPixelStorei(kStore[i].name, previous_[i]);
    }
  }
  ScopedDefaultPixelStore(const ScopedDefaultPixelStore&) = delete;
  ScopedDefaultPixelStore& operator=(const ScopedDefaultPixelStore&) = delete;

 private:
  struct Setting {
    GLenum name;
    GLint standard;
  };
  static constexpr Setting kStore[] = {
      {GL_UNPACK_SWAP_BYTES, GL_FALSE}, {GL_UNPACK_LSB_FIRST, GL_FALSE}, {GL_UNPACK_ROW_LENGTH, 0},
      {GL_UNPACK_IMAGE_HEIGHT, 0},      {GL_UNPACK_SKIP_ROWS, 0},        {GL_UNPACK_SKIP_PIXELS, 0},
      {GL_UNPACK_SKIP_IMAGES, 0},       {GL_UNPACK_ALIGNMENT, 4},        {GL_PACK_SWAP_BYTES, GL_FALSE},
      {GL_PACK_LSB_FIRST, GL_FALSE},    {GL_PACK_ROW_LENGTH, 0},         {GL_PACK_IMAGE_HEIGHT, 0},
      {GL_PACK_SKIP_ROWS, 0},           {GL_PACK_SKIP_PIXELS, 0},        {GL_PACK_SKIP_IMAGES, 0},
      {GL_PACK_ALIGNMENT, 4},
  };
  static constexpr size_t kSettings = sizeof(kStore) / sizeof(kStore[0]);

  ScopedPixelBuffersUnbound pixelBuffers_;
  GLint previous_[kSettings] = {};
};

}  // namespace ffglex
