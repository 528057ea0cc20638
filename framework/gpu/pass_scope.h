#pragma once
// Where one pass draws and the state it draws with, for as long as it lives: the framebuffer,
// the viewport, the scissor rule and the texture units it binds. Offscreen (a framework
// target, or several a pass switches between) it draws over the whole target with the
// scissor test off: a host's scissor box must never clip the framework's own pictures. Into
// the host's framebuffer (bound by the caller) it draws at the host viewport with the host's
// scissor test as the host left it.
// Leaving, it unbinds every texture it bound, selects unit 0 and puts back the framebuffers,
// the viewport and the scissor test found before (in a frame, what the frame's guard knows:
// nothing is read back).
#include <GL/glew.h>

#include <cstdint>

#include "framework/gpu/render_target.h"
#include "framework/gpu/texture_units.h"
#include "kit/ffglex/FFGLScopedBindings.h"

namespace vyr::gpu {

class PassScope {
 public:
  // Into the host's framebuffer at `viewport` (x, y, w, h); null: the host viewport.
  struct HostFramebuffer {
    const GLint* viewport = nullptr;
  };
  // Offscreen, into the framebuffers the pass names with SetTarget, one draw after another.
  struct OffscreenTargets {};

  explicit PassScope(const RenderTarget& target);
  // A framebuffer of the caller's own (several outputs), drawn at width x height.
  PassScope(GLuint framebuffer, uint32_t width, uint32_t height);
  explicit PassScope(HostFramebuffer host);
  explicit PassScope(OffscreenTargets);
  ~PassScope();
  PassScope(const PassScope&) = delete;
  PassScope& operator=(const PassScope&) = delete;

  // Offscreen: draws from now on into `framebuffer` at width x height. Reads no GL state,
  // so a pass of many draws may call it before each. Ignored into the host's framebuffer.
  void SetTarget(GLuint framebuffer, uint32_t width, uint32_t height);
  // `texture` on `unit` (below kTextureUnits) as a GL_TEXTURE_2D or GL_TEXTURE_2D_ARRAY
  // texture, unit 0 selected after; other targets are not bound. The frame's host picture
  // is read through the frame's picture sampler (see FrameStateGuard), any other texture
  // through its own settings.
  void BindTexture(unsigned unit, GLuint texture, GLenum target = GL_TEXTURE_2D);

 private:
  GLint previousViewport_[4] = {0, 0, 0, 0};
  bool offscreen_;
  ffglex::FramebufferBindings previousFramebuffers_;
  bool scissorSwitched_ = false;  // the scope turned the scissor test off (offscreen) or on (host)
  uint8_t boundTargets_[kTextureUnits] = {};  // per unit, a bit for each target bound on it
  uint32_t samplerUnits_ = 0;                  // a bit for each unit with the picture sampler bound
};

}  // namespace vyr::gpu
