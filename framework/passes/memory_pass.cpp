/*
 * Keeps the effect memory across frames. Run first resizes the two targets, then UpdateClock
 * derives stateDt and clears both targets on a reallocation or a break in host time, then each
 * pass reads the current target and writes the other one. After Run, Latest() names the target
 * written last, which BindForMain hands to the main program.
 */
#include "framework/passes/memory_pass.h"

#include <algorithm>
#include <utility>

#include "framework/gpu/full_screen_pass.h"
#include "framework/gpu/target_clear.h"

namespace vyr::passes {

namespace {

// A longer gap than this is a pause or a seek: the old trails no longer belong.
constexpr double kMaxMemoryGap = 1.0;

}  // namespace

bool EffectMemory::Init(const std::string& vertexShader, const std::string& fragmentShader,
                        ffglex::SourceLineNamer fragmentLines) {
  program_.SetFragmentLineNamer(std::move(fragmentLines));
  return program_.Compile(vertexShader, fragmentShader);
}

void EffectMemory::Clean() {
  program_.FreeGLResources();
  targets_[0].Destroy();
  targets_[1].Destroy();
  current_ = 0;
  size_ = {};
  lastTime_ = -1.0;
}

// Returns true only when the targets were just made, which UpdateClock treats as a reset. If
// either creation fails, both are destroyed and size_ stays empty, so HasSize() keeps Run from
// drawing.
bool EffectMemory::EnsureTargets(sizes::Size2 wanted) {
  if (wanted == size_ && targets_[0].Exists()) return false;
  targets_[0].Destroy();
  targets_[1].Destroy();
  current_ = 0;
  size_ = {};
  const auto w = uint32_t(wanted.width), h = uint32_t(wanted.height);
  if (targets_[0].Create(w, h, GL_RGBA16F) && targets_[1].Create(w, h, GL_RGBA16F)) {
    size_ = wanted;
    return true;
  }
  targets_[0].Destroy();
  targets_[1].Destroy();
  return false;
}

void EffectMemory::UpdateClock(const ffgl::HostTime& now, bool fresh) {
  const double d = now.SecondsSince(lastTime_);
  // `!(d <= gap)` also catches a NaN host time.
  if (lastTime_ < 0.0 || d < 0.0 || !(d <= kMaxMemoryGap) || fresh) {
    // A reset, including the very first frame, uses a nominal 60 fps step and wipes both targets,
    // so the first pass reads transparent black rather than old trails.
    stateDt_ = 1.0f / 60.0f;
    gpu::ClearToTransparent(targets_[0]);
    gpu::ClearToTransparent(targets_[1]);
  } else {
    // Otherwise the measured gap is clamped: a 0.5 s hitch is under the 1 s limit, so it is not a
    // reset, and it gives stateDt = 1/15 s.
    stateDt_ = float(std::clamp(d, 1.0 / 240.0, 1.0 / 15.0));
  }
  lastTime_ = now.value;
}

void EffectMemory::Run(const ffglex::FFGLScreenQuad& quad, sizes::Size2 viewport, const ffgl::HostTime& now,
                       const HostUniformSender& host, const EffectInputs& inputs) {
  const bool fresh = EnsureTargets(sizes::MemorySize(viewport.width, viewport.height, settings_.scale));
  UpdateClock(now, fresh);
  if (!HasSize() || !program_.IsReady()) return;

  const float resolution[2] = {float(viewport.width), float(viewport.height)};
  for (int i = 0; i < settings_.passes; ++i) {
    {
      // Each pass writes the target that is not being read. With passes = 2 and current_ at 0,
      // pass 0 reads 0 and writes 1, then pass 1 reads 1 and writes 0, leaving current_ at 0.
      gpu::FullScreenPass pass(targets_[current_ ^ 1], program_);
      host.SendTo(program_);
      BindEffectInputs(pass, program_, inputs, resolution);
      if (inputs.preTex) {
        pass.BindInput(gpu::kPreTexUnit, "preTex", inputs.preTex);
        program_.Set("preTexel", inputs.preTexel[0], inputs.preTexel[1]);
      }
      pass.BindInput(gpu::kStateTexUnit, "stateTex", targets_[current_].Texture());
      program_.Set("stateTexel", 1.0f / float(size_.width), 1.0f / float(size_.height));
      program_.Set("stateDt", stateDt_);
      program_.Set("stateIter", i);
      pass.Draw(quad);
    }
    current_ ^= 1;
  }
}

}  // namespace vyr::passes
