#include "host/cli/soak_run.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "host/cli/exit_codes.h"
#include "host/core/gl_state_contract.h"
#include "host/core/output_check.h"
#include "host/core/performer.h"

namespace vyr::host::cli {

namespace {

constexpr double kFrameRates[] = {30.0, 60.0, 144.0, 240.0};
// Inputs this large are drawn once per instance and size, not every frame.
constexpr long kRedrawnInputPixels = 256L * 256L;

struct Instance {
  FFInstanceID id = nullptr;
  std::unique_ptr<FrameHost> frame;
  FFGLTextureStruct input{};
  double hostSeconds = 0.0;
  double rate = 60.0;
  bool milliseconds = false;  // sends host time x 1000, as some hosts do
  float barPhase = 0.0f;
  bool inputDrawn = false;
};

class Soak {
 public:
  Soak(PluginSession* session, const SoakOptions& options, SoakCounts* counts)
      : session_(*session), driver_(session->driver()), options_(options), counts_(*counts), random_(options.seed) {}

  int Run(std::string* error) {
    if (!context_.Create(error)) {
      *error = "no OpenGL 4.1 core context: " + *error;
      return kExitGL;
    }
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize_);
    ResetGLStateToContract();
    checker_.Attach();
    for (int f = 0; f < options_.frames; ++f) {
      Step(f);
      if (!options_.quiet && (f + 1) % 100 == 0) std::fprintf(stderr, "soak: %d frames\r", f + 1);
    }
    while (!live_.empty()) Delete(0);
    checker_.Detach();
    context_.Destroy();
    return kExitOk;
  }

 private:
  double Uniform(double a, double b) { return std::uniform_real_distribution<double>(a, b)(random_); }
  int Int(int a, int b) { return std::uniform_int_distribution<int>(a, b)(random_); }
  bool Chance(double p) { return Uniform(0.0, 1.0) < p; }

  // A side length of one of the kinds a host may send, within the allowed maximum.
  void PickSize(int* width, int* height) {
    const int cap = std::min(options_.maxSide, int(maxTextureSize_));
    const double kind = Uniform(0.0, 1.0);
    if (kind < 0.002 && cap >= 3840) {
      *width = Int(3840, std::min(cap, 4200));
      *height = Int(2160, std::min(cap, 2400));
    } else if (kind < 0.05) {
      *width = *height = 1;
    } else if (kind < 0.1) {
      *width = Int(1, 3);
      *height = Int(1, 3);
    } else if (kind < 0.2) {  // wide
      *height = Int(1, 24);
      *width = Int(*height * 4, *height * 40);
    } else if (kind < 0.25) {  // tall
      *width = Int(3, 24);
      *height = Int(*width * 2, *width * 6);
    } else if (kind < 0.26) {  // very tall: analysis grids of some plugins grow with the aspect
      *width = Int(1, 4);
      *height = Int(*width * 16, *width * 40);
    } else {
      *width = Int(3, 160) | 1;  // odd sides more often than not
      *height = Int(3, 120);
    }
    *width = std::clamp(*width, 1, cap);
    *height = std::clamp(*height, 1, cap);
  }

  // Sizes that a plugin may refuse instead of drawing: a side of 1 or 2 pixels, or an
  // output more than 32 times as tall as wide or wide as tall.
  static bool MayRefuse(const FrameHostSize& s) {
    const long w = s.outputWidth, h = s.outputHeight;
    return std::min({s.outputWidth, s.outputHeight, s.inputWidth, s.inputHeight}) < 3 || w > 32 * h || h > 32 * w;
  }

  FrameHostSize PickFrameSize(int outputWidth, int outputHeight) {
    FrameHostSize size;
    size.outputWidth = outputWidth;
    size.outputHeight = outputHeight;
    if (Chance(0.6)) {
      size.inputWidth = outputWidth;
      size.inputHeight = outputHeight;
    } else {
      PickSize(&size.inputWidth, &size.inputHeight);
    }
    if (Chance(0.3)) {  // padded: the picture fills part of a larger texture
      const int cap = std::min(options_.maxSide, int(maxTextureSize_));
      size.inputHardwareWidth = std::min(cap, size.inputWidth + Int(0, 64));
      size.inputHardwareHeight = std::min(cap, size.inputHeight + Int(0, 64));
    }
    return size;
  }

  void Checked(int frame, const char* name, const std::function<void()>& call) {
    ++counts_.calls;
    session_.violations().Add(frame, checker_.Run(name, call));
  }

  void Outcome(bool ok, const Instance& instance, int frame, const char* what) {
    if (ok) return;
    if (MayRefuse(instance.frame->size())) {
      ++counts_.refused;
    } else {
      ++counts_.failures;
      session_.violations().Add(frame, {std::string(what) + ": the plugin failed on an ordinary size"});
    }
  }

  bool MakeFrame(Instance* instance, const FrameHostSize& size) {
    auto frame = std::make_unique<FrameHost>();
    std::string error;
    if (!frame->Create(size, &error)) {
      session_.violations().Add(-1, {"host: " + error});
      return false;
    }
    if (instance->frame) instance->frame->Destroy();
    instance->frame = std::move(frame);
    instance->input = instance->frame->InputTexture();
    instance->inputDrawn = false;
    ResetGLStateToContract();
    return true;
  }

  float RandomValue(const ParameterInfo& p) {
    const double kind = Uniform(0.0, 1.0);
    if (kind < 0.15) return p.min;
    if (kind < 0.3) return p.max;
    if (p.type == FF_TYPE_OPTION && !p.elements.empty() && kind < 0.6) {
      return float(Int(0, int(p.elements.size()) - 1)) + float(Uniform(0.0, 1.0));  // between entries
    }
    if (p.type == FF_TYPE_BOOLEAN || p.type == FF_TYPE_EVENT) return Chance(0.5) ? 1.0f : 0.0f;
    return float(Uniform(p.min, p.max));
  }

  void SetRandomParameters(Instance& instance, int frame, int count) {
    const std::vector<ParameterInfo>& table = session_.parameters();
    if (table.empty()) return;
    for (int i = 0; i < count; ++i) {
      const ParameterInfo& p = table[size_t(Int(0, int(table.size()) - 1))];
      if (p.IsText()) continue;
      const float value = RandomValue(p);
      bool ok = false;
      Checked(frame, "SetParameter", [&] { ok = driver_.SetParameter(instance.id, p.index, value); });
      if (!ok) {
        ++counts_.failures;
        session_.violations().Add(frame, {"SetParameter: the plugin refused " + p.name + " = " + std::to_string(value)});
      }
    }
  }

  void Create(int frame) {
    int width = 0, height = 0;
    PickSize(&width, &height);
    auto instance = std::make_unique<Instance>();
    if (!MakeFrame(instance.get(), PickFrameSize(width, height))) return;
    instance->rate = kFrameRates[Int(0, 3)];
    instance->milliseconds = Chance(0.25);
    instance->hostSeconds = Uniform(0.0, 5000.0);
    if (!Instantiate(*instance, frame)) {
      instance->frame->Destroy();
      return;
    }
    SetRandomParameters(*instance, frame, Int(0, 8));
    live_.push_back(std::move(instance));
  }

  bool Instantiate(Instance& instance, int frame) {
    instance.frame->BindOutput();
    const FFGLViewportStruct viewport = instance.frame->OutputViewport();
    Checked(frame, "Instantiate", [&] { instance.id = driver_.Instantiate(viewport); });
    ++counts_.instancesCreated;
    Outcome(instance.id != nullptr, instance, frame, "Instantiate");
    return instance.id != nullptr;
  }

  void Deinstantiate(Instance& instance, int frame) {
    instance.frame->BindOutput();
    bool ok = false;
    Checked(frame, "Deinstantiate", [&] { ok = driver_.Deinstantiate(instance.id); });
    if (!ok) session_.violations().Add(frame, {"Deinstantiate: the plugin returned failure"});
    instance.id = nullptr;
  }

  void Delete(size_t index) {
    if (live_[index]->id) Deinstantiate(*live_[index], -1);
    live_[index]->frame->Destroy();
    live_.erase(live_.begin() + long(index));
  }

  double NextHostTime(Instance& instance) {
    const double kind = Uniform(0.0, 1.0);
    if (kind < 0.01) {
      const double odd[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity()};
      return odd[Int(0, 2)];  // sent once; the clock goes on from where it was
    }
    if (kind < 0.06) {
      // stands still
    } else if (kind < 0.09) {
      instance.hostSeconds -= Uniform(0.0, 10.0);
    } else if (kind < 0.11) {
      instance.hostSeconds += Uniform(1.0, 1000.0);
    } else {
      instance.hostSeconds += 1.0 / instance.rate;
    }
    return instance.hostSeconds;
  }

  void Step(int frame) {
    if (live_.empty() || (int(live_.size()) < options_.maxInstances && Chance(0.02))) Create(frame);
    if (live_.size() > 1 && Chance(0.02)) Delete(size_t(Int(0, int(live_.size()) - 1)));
    if (live_.empty()) return;
    Instance& instance = *live_[size_t(frame) % live_.size()];

    if (Chance(0.005)) {  // GL de-initialised and initialised again, values restored
      Deinstantiate(instance, frame);
      ++counts_.reinstantiations;
      if (!Instantiate(instance, frame)) {
        instance.frame->Destroy();
        live_.erase(std::find_if(live_.begin(), live_.end(), [&](const auto& i) { return i.get() == &instance; }));
        return;
      }
      SetRandomParameters(instance, frame, Int(0, 8));
    }
    if (Chance(0.03)) {  // the host's output changes size
      int width = 0, height = 0;
      PickSize(&width, &height);
      if (!MakeFrame(&instance, PickFrameSize(width, height))) return;
      const FFGLViewportStruct viewport = instance.frame->OutputViewport();
      instance.frame->BindOutput();
      bool ok = false;
      Checked(frame, "Resize", [&] { ok = driver_.Resize(instance.id, viewport); });
      ++counts_.resizes;
      Outcome(ok, instance, frame, "Resize");
    } else if (Chance(0.03)) {  // only the input changes size
      const FrameHostSize& now = instance.frame->size();
      if (!MakeFrame(&instance, PickFrameSize(now.outputWidth, now.outputHeight))) return;
    }
    if (Chance(0.3)) SetRandomParameters(instance, frame, Int(1, 3));

    const double seconds = NextHostTime(instance);
    instance.barPhase = std::fmod(instance.barPhase + float(Uniform(0.0, 0.1)), 1.0f);
    const FrameHostSize& size = instance.frame->size();
    if (!instance.inputDrawn || long(size.inputWidth) * size.inputHeight <= kRedrawnInputPixels) {
      std::vector<uint8_t> rgba;
      RenderPerformer(std::isfinite(seconds) ? seconds : 0.0, size.inputWidth, size.inputHeight, &rgba);
      instance.frame->UploadInput(rgba);
      instance.inputDrawn = true;
    }
    instance.frame->ClearOutput();
    instance.frame->BindOutput();
    Checked(frame, "SetTime", [&] { driver_.SetTime(instance.id, instance.milliseconds ? seconds * 1000.0 : seconds); });
    Checked(frame, "SetBeatInfo", [&] { driver_.SetBeatInfo(instance.id, 120.0f, instance.barPhase); });
    bool ok = false;
    std::vector<FFGLTextureStruct*> inputs = {&instance.input};
    Checked(frame, "ProcessFrame", [&] { ok = driver_.ProcessFrame(instance.id, inputs, instance.frame->OutputFramebuffer()); });
    ++counts_.frames;
    Outcome(ok, instance, frame, "ProcessFrame");
    instance.frame->ReadOutput(&output_);
    std::vector<std::string> faults = CheckPluginOutput(output_, size.outputWidth, size.outputHeight);
    for (std::string& line : faults) line = "output: " + line;
    session_.violations().Add(frame, faults);
    ResetGLStateToContract();
  }

  PluginSession& session_;
  const PluginDriver& driver_;
  SoakOptions options_;
  SoakCounts& counts_;
  std::mt19937_64 random_;
  HeadlessGLContext context_;
  ContractChecker checker_;
  GLint maxTextureSize_ = 4096;
  std::vector<std::unique_ptr<Instance>> live_;
  std::vector<float> output_;
};

}  // namespace

int SoakPlugin(PluginSession* session, const SoakOptions& options, SoakCounts* counts, std::string* error) {
  return Soak(session, options, counts).Run(error);
}

}  // namespace vyr::host::cli
