#pragma once
// The one owner of one GL object name. Move-only and empty (name 0) after a move. Reset()
// deletes the object and must run with the object's GL context current (Clean runs so);
// destruction does the same when that context is current. A debug build asserts when an
// owner still holding a name is destroyed while its context is gone: that object leaked.
#include <GL/glew.h>

#include <cassert>
#include <type_traits>
#include <utility>

#include "platform/platform.h"

namespace ffglex {

template <class Kind>
class GLObject {
 public:
  GLObject() = default;
  // Takes ownership of `name`, made on the context current now.
  explicit GLObject(GLuint name) : name_(name), context_(name ? vyr::platform::CurrentGLContext() : nullptr) {}
  GLObject(GLObject&& other) noexcept
      : name_(std::exchange(other.name_, 0)), context_(std::exchange(other.context_, nullptr)) {}
  GLObject& operator=(GLObject&& other) noexcept {
    if (this != &other) {
      Reset();
      name_ = std::exchange(other.name_, 0);
      context_ = std::exchange(other.context_, nullptr);
    }
    return *this;
  }
  GLObject(const GLObject&) = delete;
  GLObject& operator=(const GLObject&) = delete;
  ~GLObject() {
    if (name_ != 0 && vyr::platform::CurrentGLContext() == context_) {
      Reset();
      return;
    }
    assert(name_ == 0 && "GL object destroyed after its context was gone");
  }

  // A new object of this kind on the current context; empty when GL could not make one.
  static GLObject Make() { return GLObject(Kind::Generate()); }

  void Reset() {
    if (name_ != 0) Kind::Delete(name_);
    name_ = 0;
    context_ = nullptr;
  }

  // Gives the name up without deleting it: GL already deleted it behind the owner's back.
  GLuint Release() {
    context_ = nullptr;
    return std::exchange(name_, 0);
  }

  GLuint Name() const { return name_; }
  explicit operator bool() const { return name_ != 0; }

 private:
  GLuint name_ = 0;
  vyr::platform::GLContextHandle context_ = nullptr;
};

namespace gl_kind {
struct Texture {
  static GLuint Generate() { GLuint n = 0; glGenTextures(1, &n); return n; }
  static void Delete(GLuint n) { glDeleteTextures(1, &n); }
};
struct Framebuffer {
  static GLuint Generate() { GLuint n = 0; glGenFramebuffers(1, &n); return n; }
  static void Delete(GLuint n) { glDeleteFramebuffers(1, &n); }
};
struct Renderbuffer {
  static GLuint Generate() { GLuint n = 0; glGenRenderbuffers(1, &n); return n; }
  static void Delete(GLuint n) { glDeleteRenderbuffers(1, &n); }
};
struct Buffer {
  static GLuint Generate() { GLuint n = 0; glGenBuffers(1, &n); return n; }
  static void Delete(GLuint n) { glDeleteBuffers(1, &n); }
};
struct VertexArray {
  static GLuint Generate() { GLuint n = 0; glGenVertexArrays(1, &n); return n; }
  static void Delete(GLuint n) { glDeleteVertexArrays(1, &n); }
};
struct Query {
  static GLuint Generate() { GLuint n = 0; glGenQueries(1, &n); return n; }
  static void Delete(GLuint n) { glDeleteQueries(1, &n); }
};
struct Sampler {
  static GLuint Generate() { GLuint n = 0; glGenSamplers(1, &n); return n; }
  static void Delete(GLuint n) { glDeleteSamplers(1, &n); }
};
// Shaders are made by glCreateShader(type) and handed over by name.
struct Shader {
  static void Delete(GLuint n) { glDeleteShader(n); }
};
struct Program {
  static GLuint Generate() { return glCreateProgram(); }
  static void Delete(GLuint n) { glDeleteProgram(n); }
};
}  // namespace gl_kind

using GLTexture = GLObject<gl_kind::Texture>;
using GLFramebuffer = GLObject<gl_kind::Framebuffer>;
using GLRenderbuffer = GLObject<gl_kind::Renderbuffer>;
using GLBuffer = GLObject<gl_kind::Buffer>;
using GLVertexArray = GLObject<gl_kind::VertexArray>;
using GLQuery = GLObject<gl_kind::Query>;
using GLSampler = GLObject<gl_kind::Sampler>;
using GLProgram = GLObject<gl_kind::Program>;
using GLShaderObject = GLObject<gl_kind::Shader>;

static_assert(!std::is_copy_constructible_v<GLTexture> && !std::is_copy_assignable_v<GLTexture>,
              "a GL object has one owner");
static_assert(std::is_nothrow_move_constructible_v<GLTexture> && std::is_nothrow_move_assignable_v<GLTexture>,
              "GL owners move");

}  // namespace ffglex
