/*
 * Drives one plugin through a long random run whose every choice comes from dice seeded by the
 * options. On each of options.frames steps it may create or delete an instance, reinstantiate or
 * resize the chosen one, or set some parameters. It then advances that instance's clock and
 * renders one frame through DriveHostFrame. Every plugin call goes through the shared
 * ContractChecker, and its findings land in the session's violation log under the frame number, or
 * -1 for deletions and host errors. SoakTwins shares that checker and log and steps right after
 * the soak on each frame.
 */
#include "host/cli/soak_run.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "host/cli/exit_codes.h"
#include "host/cli/frame_driver.h"
#include "host/cli/soak_dice.h"
#include "host/cli/soak_twins.h"
#include "host/core/gl_state_contract.h"
#include "host/core/performer.h"

namespace vyr::host::cli {

namespace {

// The twins draw from their own sequence, so a run with them replays the calls of one without.
constexpr uint64_t kTwinSeedMix = 0x9e3779b97f4a7c15ULL;

// One live plugin instance with its own frame host, clock and bar phase; id stays null until
// Instantiate succeeds and is cleared again by Deinstantiate.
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

// Owns the run's GL context, checker, dice and instances; Run makes the context before any other
// GL work and destroys it last.
class Soak {
 public:
  Soak(PluginSession* session, const SoakOptions& options, SoakCounts* counts)
      : session_(*session),
        driver_(session->driver()),
        options_(options),
        counts_(*counts),
        dice_(options.seed),
        twins_(session, &checker_, options.seed ^ kTwinSeedMix, options.oddKinds, &counts->twins) {}

  // Returns kExitGL when the context or the twins cannot start, otherwise kExitOk once the frames
  // are done; findings reach the caller through the session's violations and the counts, not the
  // return value.
  int Run(std::string* error) {
    if (!context_.Create(error)) {
      *error = "no OpenGL 4.1 core context: " + *error;
      return kExitGL;
    }
    GLint maxTextureSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
    // Sides are capped by both the option and the driver's texture limit: maxSide 4096 on a limit
    // of 16384 gives 4096.
    dice_.SetSideCap(std::min(options_.maxSide, int(maxTextureSize)));
    ResetGLStateToContract();
    checker_.Attach();
    // A failed twin start undoes the attach and the context in reverse order; error already holds
    // the reason.
    if (options_.twins && !twins_.Start(std::min(options_.maxSide, int(maxTextureSize)), error)) {
      checker_.Detach();
      context_.Destroy();
      return kExitGL;
    }
    for (int f = 0; f < options_.frames; ++f) {
      Step(f);
      if (options_.twins) twins_.Step(f);
      if (!options_.quiet && (f + 1) % 100 == 0) std::fprintf(stderr, "soak: %d frames\r", f + 1);
    }
    while (!live_.empty()) Delete(0);
    if (options_.twins) twins_.Stop();
    checker_.Detach();
    context_.Destroy();
    return kExitOk;
  }

 private:
  // Counts the call and runs it under the checker, whose returned contract breaks are logged under
  // frame.
  void Checked(int frame, const char* name, const std::function<void()>& call) {
    ++counts_.calls;
    session_.violations().Add(frame, checker_.Run(name, call));
  }

  void Outcome(bool ok, const Instance& instance, int frame, const char* what) {
    if (ok) return;
    // A failure on a size MayRefuse accepts only counts as refused; on any other size it is a
    // failure and a violation.
    if (MayRefuse(instance.frame->size())) {
      ++counts_.refused;
    } else {
      ++counts_.failures;
      session_.violations().Add(frame, {std::string(what) + ": the plugin failed on an ordinary size"});
    }
  }

  // Builds the new frame host before touching the old one, so when creation fails the instance
  // keeps its working frame.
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
    // A new input texture holds no picture yet, so the next step uploads one whatever its size.
    instance->inputDrawn = false;
    // So the plugin's next call starts from the contract state whatever creating the frame left
    // bound.
    ResetGLStateToContract();
    return true;
  }

  // Draws count parameter indices with repetition; a text parameter still uses up one of the
  // count. Unlike calls judged by Outcome, any refusal here is a failure.
  void SetRandomParameters(Instance& instance, int frame, int count) {
    const std::vector<ParameterInfo>& table = session_.parameters();
    if (table.empty()) return;
    for (int i = 0; i < count; ++i) {
      const ParameterInfo& p = table[size_t(dice_.Int(0, int(table.size()) - 1))];
      if (p.IsText()) continue;
      const float value = dice_.RandomValue(p);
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
    dice_.PickSize(&width, &height);
    auto instance = std::make_unique<Instance>();
    if (!MakeFrame(instance.get(), dice_.PickFrameSize(width, height))) return;
    instance->rate = dice_.PickFrameRate();
    // A quarter of instances get their time in milliseconds for their whole life.
    instance->milliseconds = dice_.Chance(0.25);
    instance->hostSeconds = dice_.Uniform(0.0, 5000.0);
    // An instance the plugin would not make is never added to live_; only its frame is destroyed.
    if (!Instantiate(*instance, frame)) {
      instance->frame->Destroy();
      return;
    }
    SetRandomParameters(*instance, frame, dice_.Int(0, 8));
    live_.push_back(std::move(instance));
  }

  bool Instantiate(Instance& instance, int frame) {
    instance.frame->BindOutput();
    const FFGLViewportStruct viewport = instance.frame->OutputViewport();
    Checked(frame, "Instantiate", [&] { instance.id = driver_.Instantiate(viewport); });
    // Counts attempts, so refused and failed instantiations are included.
    ++counts_.instancesCreated;
    Outcome(instance.id != nullptr, instance, frame, "Instantiate");
    return instance.id != nullptr;
  }

  void Deinstantiate(Instance& instance, int frame) {
    instance.frame->BindOutput();
    bool ok = false;
    Checked(frame, "Deinstantiate", [&] { ok = driver_.Deinstantiate(instance.id); });
    if (!ok) session_.violations().Add(frame, {"Deinstantiate: the plugin returned failure"});
    // Cleared whatever the plugin returned, so Delete never deinstantiates the same id twice.
    instance.id = nullptr;
  }

  void Delete(size_t index) {
    if (live_[index]->id) Deinstantiate(*live_[index], -1);
    live_[index]->frame->Destroy();
    live_.erase(live_.begin() + long(index));
  }

  // Picks by kind: under 0.01 a NaN or infinity is returned without touching the clock; 0.01 to
  // 0.06 stands still; 0.06 to 0.09 goes back up to 10 s; 0.09 to 0.11 jumps ahead 1 to 1000 s;
  // otherwise one frame ahead, e.g. 1/60 = 0.0167 s at rate 60.
  double NextHostTime(Instance& instance) {
    const double kind = dice_.Uniform(0.0, 1.0);
    if (kind < 0.01) {
      const double odd[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity()};
      return odd[dice_.Int(0, 2)];  // sent once; the clock goes on from where it was
    }
    if (kind < 0.06) {
      // stands still
    } else if (kind < 0.09) {
      instance.hostSeconds -= dice_.Uniform(0.0, 10.0);
    } else if (kind < 0.11) {
      instance.hostSeconds += dice_.Uniform(1.0, 1000.0);
    } else {
      instance.hostSeconds += 1.0 / instance.rate;
    }
    return instance.hostSeconds;
  }

  void Step(int frame) {
    // An empty list always tries a creation; otherwise 2% of frames add one while below
    // maxInstances.
    if (live_.empty() || (int(live_.size()) < options_.maxInstances && dice_.Chance(0.02))) Create(frame);
    // Deletion always leaves at least one instance alive.
    if (live_.size() > 1 && dice_.Chance(0.02)) Delete(size_t(dice_.Int(0, int(live_.size()) - 1)));
    if (live_.empty()) return;
    // Round robin over the live instances: with 3 live, frame 7 drives index 1. Creation and
    // deletion above change which one that is.
    Instance& instance = *live_[size_t(frame) % live_.size()];

    if (dice_.Chance(0.005)) {  // GL de-initialised and initialised again, values restored
      Deinstantiate(instance, frame);
      ++counts_.reinstantiations;
      // On a failed reinstantiation the instance is removed by address, since only a reference to
      // it is held here; its id is already null.
      if (!Instantiate(instance, frame)) {
        instance.frame->Destroy();
        live_.erase(std::find_if(live_.begin(), live_.end(), [&](const auto& i) { return i.get() == &instance; }));
        return;
      }
      SetRandomParameters(instance, frame, dice_.Int(0, 8));
    }
    if (dice_.Chance(0.03)) {  // the host's output changes size
      int width = 0, height = 0;
      dice_.PickSize(&width, &height);
      // A frame that cannot be made ends this step; the instance keeps its old size.
      if (!MakeFrame(&instance, dice_.PickFrameSize(width, height))) return;
      const FFGLViewportStruct viewport = instance.frame->OutputViewport();
      instance.frame->BindOutput();
      bool ok = false;
      Checked(frame, "Resize", [&] { ok = driver_.Resize(instance.id, viewport); });
      ++counts_.resizes;
      Outcome(ok, instance, frame, "Resize");
    } else if (dice_.Chance(0.03)) {  // only the input changes size
      const FrameHostSize& now = instance.frame->size();
      // Same output size, new input size; the plugin gets no Resize call because its viewport is
      // unchanged.
      if (!MakeFrame(&instance, dice_.PickFrameSize(now.outputWidth, now.outputHeight))) return;
    }
    if (dice_.Chance(0.3)) SetRandomParameters(instance, frame, dice_.Int(1, 3));

    const double seconds = NextHostTime(instance);
    // Bar phase grows by up to 0.1 and wraps into [0, 1): 0.95 + 0.08 gives 0.03.
    instance.barPhase = std::fmod(instance.barPhase + float(dice_.Uniform(0.0, 0.1)), 1.0f);
    const FrameHostSize& size = instance.frame->size();
    // Inputs up to kRedrawnInputPixels are redrawn every frame; larger ones keep the picture drawn
    // after their frame was made.
    if (!instance.inputDrawn || long(size.inputWidth) * size.inputHeight <= kRedrawnInputPixels) {
      std::vector<uint8_t> rgba;
      // The performer is drawn at 0 s when the time is not finite; the plugin still receives the
      // odd value.
      RenderPerformer(std::isfinite(seconds) ? seconds : 0.0, size.inputWidth, size.inputHeight, &rgba);
      instance.frame->UploadInput(rgba);
      instance.inputDrawn = true;
    }
    HostFrame call;
    call.instance = instance.id;
    call.frame = instance.frame.get();
    call.inputs = {&instance.input};
    // A NaN or infinity stays one after the x 1000.
    call.sentTime = instance.milliseconds ? seconds * 1000.0 : seconds;
    call.barPhase = instance.barPhase;
    // output_ is one buffer reused by every instance; DriveHostFrame also adds its own calls to
    // counts_.calls.
    const bool ok = DriveHostFrame(driver_, &checker_, &session_.violations(), frame, call, &output_, &counts_.calls);
    ++counts_.frames;
    Outcome(ok, instance, frame, "ProcessFrame");
    // Each frame ends in the contract state so the next instance or twin starts from it.
    ResetGLStateToContract();
  }

  PluginSession& session_;
  const PluginDriver& driver_;
  SoakOptions options_;
  SoakCounts& counts_;
  HeadlessGLContext context_;
  ContractChecker checker_;
  SoakDice dice_;
  SoakTwins twins_;
  // Owned instances in creation order; the round robin in Step indexes into it.
  std::vector<std::unique_ptr<Instance>> live_;
  std::vector<float> output_;
};

}  // namespace

int SoakPlugin(PluginSession* session, const SoakOptions& options, SoakCounts* counts, std::string* error) {
  // A fresh Soak per call, so nothing carries over between runs.
  return Soak(session, options, counts).Run(error);
}

}  // namespace vyr::host::cli
