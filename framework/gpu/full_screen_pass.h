#pragma once
// One full-screen draw into a render target, scoped: the constructor binds the target,
// sets the viewport to its size and makes the program current; BindInput puts textures on
// units; the destructor unbinds every input unit, selects unit 0, unbinds the program and
// restores the framebuffers and viewport found before (in a frame, the host's as the frame
// saved them: nothing is read back). Usage:
//   { FullScreenPass pass(target, shader); pass.BindInput(0, "src", tex);
//     shader.Set("dir", x, y); pass.Draw(quad); }
#include <GL/glew.h>

#include "framework/gpu/frame_state_guard.h"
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
  ~FullScreenPass();
  FullScreenPass(const FullScreenPass&) = delete;
  FullScreenPass& operator=(const FullScreenPass&) = delete;

  // Binds `texture` as a 2D texture on `unit` and sets the sampler uniform to the unit.
  void BindInput(unsigned unit, const char* sampler, GLuint texture);
  void Draw(const ffglex::FFGLScreenQuad& quad) const;

 private:
  static constexpr unsigned kMaxUnits = 16;

  // Taken before the destination is bound; put back last.
  struct SavedViewport {
    SavedViewport() { ViewportToRestore(box); }
    GLint box[4] = {0, 0, 0, 0};
  };

  ffglex::FFGLShader& program_;
  SavedViewport previousViewport_;
  ffglex::ScopedFBOBinding framebuffer_;
  ffglex::ScopedShaderBinding programBinding_;
  bool unitBound_[kMaxUnits] = {};
};

}  // namespace vyr::gpu
