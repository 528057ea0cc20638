#pragma once
// Upscales the scaled main target into the framebuffer bound by the caller (the host's), at
// the host viewport under the host's scissor. kBlitFS is compiled on first use; a failed compile is not retried
// until Clean, and the frame then renders at full size instead.
#include <GL/glew.h>

#include "framework/passes/pass_unit.h"
#include "kit/ffglex/FFGLScreenQuad.h"

namespace vyr::passes {

class BlitPass : public FirstUsePassUnit {
 public:
  // Compiles kBlitFS unless a compile already failed; true when the program is ready.
  bool EnsureReady();

  // `source` on unit 0 as `src`; the target's linear filtering does the upscale.
  void Run(const ffglex::FFGLScreenQuad& quad, GLuint source);
};

}  // namespace vyr::passes
