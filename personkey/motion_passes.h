#pragma once
// The passes of the picture's coarse motion: a luma pyramid, a Lucas-Kanade step on one of
// its levels, and motion carried on by a frame's motion.
#include <GL/glew.h>

#include "framework/gpu/render_target.h"
#include "framework/passes/pass_unit.h"
#include "kit/ffglex/FFGLScreenQuad.h"

namespace vyr::personkey {

// The mean luma over each texel's footprint in `source` (visible part [0, maxU] x [0, maxV]),
// from taps x taps bilinear taps.
class LumaLevelPass : public passes::PassUnit {
 public:
  bool Init();
  void Run(const ffglex::FFGLScreenQuad& quad, GLuint source, float maxU, float maxV, int taps,
           const gpu::RenderTarget& target);
};

// (luma, its gradients) of a pyramid level, for the motion's steps.
class LumaGradientPass : public passes::PassUnit {
 public:
  bool Init();
  void Run(const ffglex::FFGLScreenQuad& quad, GLuint luma, const gpu::RenderTarget& target);
};

// The motion from `previous` to `current` (LumaGradientPass's of one level of each frame's pyramid), refined
// from `guess` (any size; 0 starts from rest), in the visible frame's coordinates.
class FlowStepPass : public passes::PassUnit {
 public:
  bool Init();
  void Run(const ffglex::FFGLScreenQuad& quad, GLuint current, GLuint previous, GLuint guess,
           const gpu::RenderTarget& target);
};

// The motion since an older picture, carried on by the last frame's motion; 0 for either
// means none.
class MotionComposePass : public passes::PassUnit {
 public:
  bool Init();
  void Run(const ffglex::FFGLScreenQuad& quad, GLuint frameMotion, GLuint olderMotion, const gpu::RenderTarget& target);
};

}  // namespace vyr::personkey
