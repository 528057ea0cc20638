#pragma once
// The pre-pass: one target drawn once per frame by the look's pre program, smaller than the
// output (or a fixed cell grid in 32-bit floats). Owns the program and the target from Init
// until Clean.
#include <GL/glew.h>

#include <string>

#include "framework/gpu/render_target.h"
#include "framework/passes/memory_inputs.h"
#include "framework/sizes/frame_sizes.h"
#include "kit/ffglex/FFGLScreenQuad.h"
#include "kit/ffglex/FFGLShader.h"

namespace vyr::passes {

class PrePass {
 public:
  struct Settings {
    double scale = 0.5;         // over the render size, per axis, before the line rules
    double budget = 1036800.0;  // most texels (1440 x 720); under 4096 counts as 4096
    sizes::Size2 cells;         // width above 0: exactly this size, 32-bit float channels
  };

  explicit PrePass(Settings settings) : settings_(settings) {}

  bool Init(const std::string& vertexShader, const std::string& fragmentShader,
            ffglex::SourceLineNamer fragmentLines = {});
  void Clean();

  // Once per frame: (re)sizes the target from the render size and draws the pre program over
  // all of it (no clear: the pass writes every texel) with `resolution` = the render size.
  void Run(const ffglex::FFGLScreenQuad& quad, sizes::Size2 renderSize, const HostUniformSender& host,
           const EffectInputs& inputs);

  bool HasSize() const { return size_.width > 0 && size_.height > 0; }
  sizes::Size2 Size() const { return size_; }
  // Texture for `preTex`, 0 without a size.
  GLuint Texture() const { return HasSize() ? target_.Texture() : 0; }
  float TexelX() const { return HasSize() ? 1.0f / float(size_.width) : 0.0f; }
  float TexelY() const { return HasSize() ? 1.0f / float(size_.height) : 0.0f; }

 private:
  bool EnsureTarget(sizes::Size2 wanted);

  Settings settings_;
  ffglex::FFGLShader program_;
  gpu::RenderTarget target_;
  sizes::Size2 size_;
};

}  // namespace vyr::passes
