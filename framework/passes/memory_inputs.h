#pragma once
// What the effect programs (pre, memory and main) read besides their own memories: the
// frame's input, the analysis fields and the beat clock, on the fixed texture units. The
// programs are shared between instances, so every user sends all of it before each draw.
#include <GL/glew.h>

#include "framework/gpu/texture_units.h"
#include "kit/ffglex/FFGLShader.h"

namespace vyr::passes {

struct EffectInputs {
  GLuint inputTexture = 0;  // the host's input, or the stabilised input when it ran
  float maxUV[2] = {1.0f, 1.0f};
  GLuint maskField = 0;
  float fieldTexel[2] = {0.0f, 0.0f};
  float beatClock = 0.0f;
  GLuint motionField = 0;  // 0 when the motion analysis is off
  GLuint physField = 0;
  GLuint preTex = 0;  // 0 when the pre-pass is off or has no size this frame
  float preTexel[2] = {0.0f, 0.0f};
};

// The uniforms the host binding owns (host uniforms and parameter values), sent to a
// program before each of its passes; `resolution` is overridden by the caller afterwards.
class HostUniformSender {
 public:
  virtual void SendTo(ffglex::FFGLShader& program) const = 0;

 protected:
  ~HostUniformSender() = default;
};

// Binds the shared inputs with `binder` (anything with BindInput(unit, sampler, texture)).
// `resolution` is set between the field texel and the mask field, where the main pass
// table puts it; null leaves the value already sent.
template <class Binder>
void BindEffectInputs(Binder& binder, ffglex::FFGLShader& program, const EffectInputs& in, const float* resolution) {
  binder.BindInput(gpu::kInputTextureUnit, "inputTexture", in.inputTexture);
  program.Set("maxUV", in.maxUV[0], in.maxUV[1]);
  program.Set("fieldTexel", in.fieldTexel[0], in.fieldTexel[1]);
  if (resolution) program.Set("resolution", resolution[0], resolution[1]);
  binder.BindInput(gpu::kMaskFieldUnit, "maskField", in.maskField);
  program.Set("beatClock", in.beatClock);
  if (in.motionField) binder.BindInput(gpu::kMotionFieldUnit, "motionField", in.motionField);
  binder.BindInput(gpu::kPhysFieldUnit, "physField", in.physField);
}

}  // namespace vyr::passes
