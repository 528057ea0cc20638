#pragma once
// The effect memory: a pair of half-float targets that the look's memory program rewrites
// every frame from their previous content, sized from the host viewport. Owns the memory
// program and both targets from Init until Clean.
#include <GL/glew.h>

#include <string>

#include "framework/gpu/render_target.h"
#include "framework/passes/memory_inputs.h"
#include "framework/sizes/frame_sizes.h"
#include "kit/FFGLHostTime.h"
#include "kit/ffglex/FFGLScreenQuad.h"
#include "kit/ffglex/FFGLShader.h"

namespace vyr::passes {

class EffectMemory {
 public:
  struct Settings {
    double scale = 1.0;  // memory size over the host viewport size, per axis
    int passes = 1;      // memory passes per frame
  };

  explicit EffectMemory(Settings settings) : settings_(settings) {}

  // Compiles the memory program (the effect's vertex shader and the complete fragment text).
  bool Init(const std::string& vertexShader, const std::string& fragmentShader,
            ffglex::SourceLineNamer fragmentLines = {});
  // Releases the program and both targets; the next frame starts a cleared memory.
  void Clean();

  // Once per frame: (re)sizes the memory, works out stateDt from the host time `now`,
  // clears after a gap, a step back or a reallocation, and runs the passes.
  // `viewport` is the host viewport at the start of the frame; the host's framebuffer
  // bindings and viewport are left as found.
  void Run(const ffglex::FFGLScreenQuad& quad, sizes::Size2 viewport, const ffgl::HostTime& now,
           const HostUniformSender& host,
           const EffectInputs& inputs);

  // Binds this frame's memory for the main program (stateTex, stateTexel, stateDt); does
  // nothing without a size.
  template <class Binder>
  void BindForMain(Binder& binder, ffglex::FFGLShader& program) const {
    if (!HasSize()) return;
    binder.BindInput(gpu::kStateTexUnit, "stateTex", Latest().Texture());
    program.Set("stateTexel", 1.0f / float(size_.width), 1.0f / float(size_.height));
    program.Set("stateDt", stateDt_);
  }

  bool HasSize() const { return size_.width > 0 && size_.height > 0; }
  sizes::Size2 Size() const { return size_; }
  float StateDt() const { return stateDt_; }
  const gpu::RenderTarget& Latest() const { return targets_[current_]; }
  bool IsReady() const { return program_.IsReady(); }

 private:
  // True when the targets were (re)created this frame.
  bool EnsureTargets(sizes::Size2 wanted);
  void UpdateClock(const ffgl::HostTime& now, bool fresh);

  Settings settings_;
  ffglex::FFGLShader program_;
  gpu::RenderTarget targets_[2];
  int current_ = 0;
  sizes::Size2 size_;
  double lastTime_ = -1.0;  // host time as sent; below 0: never
  float stateDt_ = 1.0f / 60.0f;
};

}  // namespace vyr::passes
