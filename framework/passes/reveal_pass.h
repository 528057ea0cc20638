#pragma once
// Motion reveal: a per-pixel fading trail of change between the two newest stabilised
// input frames (`revealField`, GL_RGBA8, stabilised size: r trail, g raw motion).
// Compiled on first use: Init() on a frame that needs it; a failed compile is not retried
// until Clean().
#include <GL/glew.h>

#include "framework/gpu/ping_pong_pair.h"
#include "framework/passes/pass_unit.h"
#include "kit/ffglex/FFGLScreenQuad.h"

namespace vyr::passes {

class RevealPass : public FirstUsePassUnit {
 public:
  struct Uniforms {
    float texel[2] = {0.0f, 0.0f};  // (1/sw, 1/sh), the stabilised size
    float thr = 0.074f;             // RevealThreshold("Motion_Sens")
    float decay = 0.92f;            // MotionDecay("Motion_Decay", dt)
  };

  // Compiles kRevealFS unless it is ready or has failed since the last Clean(); true when ready.
  bool Init();
  void Clean() {
    FirstUsePassUnit::Clean();
    ditherSeed_ = 0;
  }
  // The seed of the trail's dithered rounding in the next Run(); a new one every run.
  unsigned DitherSeed() const { return ditherSeed_; }
  // Newest stabilised member on unit 0, the other one on unit 1, reveal.Current() on unit 2;
  // draws reveal.Next(), warm only when both pairs are warm; flips and steps the reveal pair.
  void Run(const ffglex::FFGLScreenQuad& quad, const gpu::PingPongPair& stabilised, gpu::PingPongPair& reveal,
           const Uniforms& uniforms);

 private:
  unsigned ditherSeed_ = 0;
};

}  // namespace vyr::passes
