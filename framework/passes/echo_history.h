#pragma once
// The echo history: up to four past input frames captured at a fixed interval into a ring
// of 8-bit slots sized from the host viewport, handed to the main program newest first with
// their ages. Owns the capture program (kCopyFS) and the slots from Init until Clean.
#include <GL/glew.h>

#include <cmath>
#include <optional>

#include "framework/gpu/render_target.h"
#include "framework/gpu/texture_units.h"
#include "framework/passes/pass_unit.h"
#include "framework/sizes/frame_sizes.h"
#include "kit/FFGLHostTime.h"
#include "kit/ffglex/FFGLScreenQuad.h"
#include "kit/ffglex/FFGLShader.h"

namespace vyr::passes {

class EchoHistory : public PassUnit {
 public:
  static constexpr int kMaxFrames = 4;

  struct Settings {
    int frames = 0;          // 1 to 4
    double scale = 0.5;      // echo size over the host viewport size, per axis
    double interval = 0.1;   // seconds between captures without a "Delay" parameter
  };

  explicit EchoHistory(Settings settings) : settings_(settings) {}

  // Compiles kCopyFS.
  bool Init();
  void Clean();

  // Once per frame. `delay` is the plugin's "Delay" value in seconds, when it has one.
  // Captures the visible input on a reset (first frame, step back, a gap over 1.5 s, a
  // resize) into every slot, else into the next slot once the interval has passed.
  void Run(const ffglex::FFGLScreenQuad& quad, sizes::Size2 viewport, const ffgl::HostTime& now,
           std::optional<float> delay, GLuint inputTexture, const float maxUV[2]);

  // Binds echoTex0..3 (newest first; the oldest repeats when fewer are kept), echoAge and
  // echoCount for the main program; nothing without a size.
  template <class Binder>
  void BindForMain(Binder& binder, ffglex::FFGLShader& program, const ffgl::HostTime& now) const {
    if (!HasSize()) return;
    static const char* const kSamplers[kMaxFrames] = {"echoTex0", "echoTex1", "echoTex2", "echoTex3"};
    float ages[kMaxFrames];
    for (int i = 0; i < kMaxFrames; ++i) {
      const int slot = SlotOfAge(i);
      binder.BindInput(gpu::kEchoTex0Unit + unsigned(i), kSamplers[i], slots_[slot].Texture());
      ages[i] = float(std::fmax(now.SecondsSince(captureTime_[slot]), 0.0));
    }
    program.Set("echoAge", ages[0], ages[1], ages[2], ages[3]);
    program.Set("echoCount", settings_.frames);
  }

  bool HasSize() const { return size_.width > 0 && size_.height > 0; }
  sizes::Size2 Size() const { return size_; }
  int WriteIndex() const { return writeIndex_; }

 private:
  // Slot holding the i-th newest capture (0 = newest), clamped to the oldest kept.
  int SlotOfAge(int i) const;
  // True when the slots were (re)made this frame.
  bool EnsureSlots(sizes::Size2 wanted);
  void Capture(const ffglex::FFGLScreenQuad& quad, int slot, GLuint inputTexture, const float maxUV[2]);

  Settings settings_;
  gpu::RenderTarget slots_[kMaxFrames];
  // Host times as sent.
  double captureTime_[kMaxFrames] = {0.0, 0.0, 0.0, 0.0};
  sizes::Size2 size_;
  int writeIndex_ = 0;
  double lastCapture_ = -1.0;
};

}  // namespace vyr::passes
