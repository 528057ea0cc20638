/*
 * Keeps a ring of settings_.frames RGBA8 slots, each a copy of the input with its capture time.
 * Run rebuilds the slots when the wanted size changes. Once the interval has passed, it copies the
 * input into the slot at writeIndex_ and advances the index. A first call, a clock that went back,
 * a gap over kMaxEchoGap or a resize instead refills every slot with the current frame. SlotOfAge
 * reads the ring newest first.
 */
#include "framework/passes/echo_history.h"

#include <algorithm>

#include "framework/gpu/full_screen_pass.h"

namespace vyr::passes {

namespace {

// Beyond this gap the ring no longer shows a continuous past: refill it.
constexpr double kMaxEchoGap = 1.5;
// A "Delay" of 0 would capture every frame at any rate; keep a floor.
constexpr double kMinDelay = 0.02;

}  // namespace

bool EchoHistory::Init() { return CompileWith(PassProgram::kCopy); }

void EchoHistory::Clean() {
  PassUnit::Clean();
  for (auto& slot : slots_) slot.Destroy();
  std::fill(std::begin(captureTime_), std::end(captureTime_), 0.0);
  size_ = {};
  writeIndex_ = 0;
  // A negative time marks "never captured" and forces a refill on the next Run.
  lastCapture_ = -1.0;
}

// Age 0 is the slot one before writeIndex_, and ages past the ring clamp to the oldest; the double
// modulo keeps negative remainders in range. E.g. n = 4 and writeIndex_ = 1: age 0 gives 0, age 1
// gives 3, and age 5 clamps to 3 and gives 1.
int EchoHistory::SlotOfAge(int i) const {
  const int n = settings_.frames;
  const int k = std::min(i, n - 1);
  return ((writeIndex_ - 1 - k) % n + n) % n;
}

bool EchoHistory::EnsureSlots(sizes::Size2 wanted) {
  // Returns whether the slots were rebuilt; after a failed Create it still returns true but leaves
  // size_ empty, so the size no longer matches.
  if (wanted == size_ && slots_[0].Exists()) return false;
  for (auto& slot : slots_) slot.Destroy();
  size_ = {};
  for (int i = 0; i < settings_.frames; ++i) {
    if (!slots_[i].Create(uint32_t(wanted.width), uint32_t(wanted.height), GL_RGBA8)) return true;
  }
  size_ = wanted;
  return true;
}

void EchoHistory::Capture(const ffglex::FFGLScreenQuad& quad, int slot, GLuint inputTexture, const float maxUV[2]) {
  gpu::FullScreenPass pass(slots_[slot], shader_);
  pass.BindInput(0, "inputTexture", inputTexture);
  shader_.Set("maxUV", maxUV[0], maxUV[1]);
  pass.Draw(quad);
}

void EchoHistory::Run(const ffglex::FFGLScreenQuad& quad, sizes::Size2 viewport, const ffgl::HostTime& now,
                      std::optional<float> delay, GLuint inputTexture, const float maxUV[2]) {
  // A ring count outside 1 to kMaxFrames does nothing, keeping slot indices inside slots_.
  if (settings_.frames < 1 || settings_.frames > kMaxFrames) return;
  const bool resized = EnsureSlots(sizes::EchoSize(viewport.width, viewport.height, settings_.scale));
  // A given delay overrides the settings interval but is floored; e.g. 0 becomes 0.02 s.
  const double interval = delay ? std::max(double(*delay), kMinDelay) : settings_.interval;
  const double d = now.SecondsSince(lastCapture_);
  // Written as !(d <= kMaxEchoGap) so a NaN gap also refills; e.g. d = 2.0 s exceeds 1.5 s and
  // resets.
  const bool reset = lastCapture_ < 0.0 || d < 0.0 || !(d <= kMaxEchoGap) || resized;
  // E.g. with interval 0.1 s and d 0.05 s, nothing is captured this frame.
  if (!HasSize() || !IsReady() || !(reset || d >= interval)) return;

  // Refilling puts the same picture at every age; the next capture then overwrites slot 0.
  if (reset) {
    for (int slot = 0; slot < settings_.frames; ++slot) {
      Capture(quad, slot, inputTexture, maxUV);
      captureTime_[slot] = now.value;
    }
    writeIndex_ = 0;
  } else {
    Capture(quad, writeIndex_, inputTexture, maxUV);
    captureTime_[writeIndex_] = now.value;
    writeIndex_ = (writeIndex_ + 1) % settings_.frames;
  }
  // Only a capture moves lastCapture_, so d measures the time since the last capture, not the last
  // call.
  lastCapture_ = now.value;
}

}  // namespace vyr::passes
