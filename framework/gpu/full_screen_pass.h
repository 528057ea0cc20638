#pragma once
// One full-screen draw, scoped: a PassScope for where it draws (a render target, or the
// host's framebuffer at the host viewport) and the program made current; BindInput puts
// textures on units and points the program's samplers at them. Leaving, the program is
// unbound, then the scope puts back what it changed. Usage:
//   { FullScreenPass pass(target, shader); pass.BindInput(0, "src", tex);
//     shader.Set("dir", x, y); pass.Draw(quad); }
#include <GL/glew.h>

#include "framework/gpu/frame_state_guard.h"
#include "framework/gpu/pass_scope.h"
#include "framework/gpu/render_target.h"
#include "kit/ffglex/FFGLScopedBindings.h"
#include "kit/ffglex/FFGLScreenQuad.h"
#include "kit/ffglex/FFGLShader.h"

namespace vyr::gpu {

class FullScreenPass {
 public:
  FullScreenPass(const RenderTarget& destination, ffglex::FFGLShader& program);
  // A framebuffer of the caller's own (several outputs), drawn at width x height.
  FullScreenPass(GLuint framebuffer, uint32_t width, uint32_t height, ffglex::FFGLShader& program);
  FullScreenPass(PassScope::HostFramebuffer host, ffglex::FFGLShader& program);
  FullScreenPass(const FullScreenPass&) = delete;
  FullScreenPass& operator=(const FullScreenPass&) = delete;

  // Binds `texture` on `unit` as a GL_TEXTURE_2D or GL_TEXTURE_2D_ARRAY texture and sets
  // the sampler uniform to the unit.
  void BindInput(unsigned unit, const char* sampler, GLuint texture, GLenum target = GL_TEXTURE_2D);
  void Draw(const ffglex::FFGLScreenQuad& quad) const;

 private:
  ffglex::FFGLShader& program_;
  PassScope scope_;
  ffglex::ScopedShaderBinding programBinding_;
};

}  // namespace vyr::gpu
