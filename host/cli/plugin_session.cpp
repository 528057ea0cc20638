/*
 * Drives one plugin through its life: Open loads and checks it and reads its parameters, StartGL
 * makes or shares the context and host frame, Instantiate makes an instance, SetParameters and
 * ProcessFrame run frames, and Close tears it all down. In a chain, each later session shares the
 * first session's context and reads the previous session's output texture as input. sentValues_
 * records what the instance was last sent, so that repeated values are not sent again.
 */
#include "host/cli/plugin_session.h"

#include <cstdio>
#include <cstdlib>

#include "host/cli/exit_codes.h"
#include "host/cli/frame_driver.h"
#include "host/core/gl_state_contract.h"

namespace vyr::host::cli {

PluginSession::~PluginSession() { Close(); }

int PluginSession::Open(const std::string& pluginPath, bool wallClock, std::string* error) {
  // The plugin reads FX_DEMO_CLOCK once per process, so it must be set before loading.
  if (wallClock) unsetenv("FX_DEMO_CLOCK");
  else setenv("FX_DEMO_CLOCK", "1", 1);
  // What a 4.1 core host offers, not Mesa's newer version (a user's own choice wins).
  setenv("MESA_GL_VERSION_OVERRIDE", "4.1", 0);
  setenv("MESA_GLSL_VERSION_OVERRIDE", "410", 0);

  PluginDriver::SetLogSink([](const std::string& line) { std::fprintf(stderr, "plugin: %s\n", line.c_str()); });
  if (!driver_.Load(pluginPath, error)) return kExitPlugin;
  if (!driver_.GetInfo(&identity_)) {
    *error = pluginPath + ": get info failed";
    return kExitPlugin;
  }
  if (identity_.apiMajor != 2) {
    *error = pluginPath + ": FFGL API " + std::to_string(identity_.apiMajor) + "." +
             std::to_string(identity_.apiMinor) + ", this host drives FFGL 2 plugins";
    return kExitPlugin;
  }
  if (!driver_.Initialise()) {
    *error = pluginPath + ": initialise (code 34) failed";
    return kExitPlugin;
  }
  // Set only after Initialise succeeds, so that Close de-initialises only a plugin that was
  // initialised.
  initialised_ = true;
  driver_.GetExtendedInfo(&extendedInfo_);
  wantsTime_ = driver_.Capability(FF_CAP_SET_TIME) == FF_SUPPORTED;
  if (!driver_.GetParameterTable(&parameters_, error)) {
    *error = pluginPath + ": " + *error;
    return kExitPlugin;
  }
  return kExitOk;
}

int PluginSession::StartGL(const FrameHostSize& size, std::string* error, const PluginSession* previous) {
  if (previous) {
    // The shared_ptr keeps the context alive until every session in the chain has let go of it.
    context_ = previous->context_;
  } else {
    context_ = std::make_shared<HeadlessGLContext>();
    if (!context_->Create(error)) {
      *error = "no OpenGL 4.1 core context: " + *error;
      context_.reset();
      return kExitGL;
    }
  }
  // A size the frame host cannot make is reported as a usage error, since it came from the
  // options.
  if (!frameHost_.Create(size, error)) return kExitUsage;
  ResetGLStateToContract();
  // One debug-output receiver per context: later sessions of a chain read glGetError.
  if (!previous) checker_.Attach();
  inputTexture_ = frameHost_.InputTexture();
  // The texture keeps this frame host's input sizes, but its handle points at the previous
  // session's output, which must therefore match those sizes.
  if (previous) inputTexture_.Handle = previous->frameHost_.OutputTexture();
  return kExitOk;
}

std::string PluginSession::GLDescription() const {
  return context_ ? context_->VersionString() + ", " + context_->RendererString() : "";
}

std::vector<FFGLTextureStruct*> PluginSession::Inputs() {
  switch (identity_.type) {
    case FF_SOURCE: return {};
    // A mixer gets the same texture in both of its input slots.
    case FF_MIXER: return {&inputTexture_, &inputTexture_};
    default: return {&inputTexture_};
  }
}

int PluginSession::Instantiate(const std::vector<float>& values, std::string* error) {
  // Drops any earlier instance first, so Instantiate can be called again, for example after a size
  // change.
  Deinstantiate();
  const FFGLViewportStruct viewport = frameHost_.OutputViewport();
  frameHost_.BindOutput();
  violations_.Add(-1, checker_.Run("Instantiate", [&] { instance_ = driver_.Instantiate(viewport); }));
  if (!instance_) {
    *error = "the plugin failed to instantiate (code 18)";
    return kExitPlugin;
  }
  // Starts from the defaults, so text parameters and any parameters beyond values.size() still
  // have a recorded value for SetParameters to compare against.
  sentValues_.assign(parameters_.size(), 0.0f);
  for (size_t i = 0; i < parameters_.size(); ++i) sentValues_[i] = parameters_[i].defaultValue;
  // A fresh instance starts from the plugin's own defaults; push every value, as a host
  // restoring a saved state does.
  for (size_t i = 0; i < parameters_.size() && i < values.size(); ++i) {
    if (parameters_[i].IsText()) continue;
    // A refusal returns at once, leaving the instance alive with only some of the values sent.
    if (!driver_.SetParameter(instance_, static_cast<uint32_t>(i), values[i])) {
      *error = "the plugin refused " + parameters_[i].name + " = " + std::to_string(values[i]);
      return kExitParameter;
    }
    sentValues_[i] = values[i];
  }
  return kExitOk;
}

int PluginSession::SetParameters(const std::vector<float>& values, std::string* error) {
  for (size_t i = 0; i < parameters_.size() && i < values.size(); ++i) {
    // Exact float comparison: a value that is unchanged since it was last sent costs no call to
    // the plugin.
    if (parameters_[i].IsText() || values[i] == sentValues_[i]) continue;
    if (!driver_.SetParameter(instance_, static_cast<uint32_t>(i), values[i])) {
      *error = "the plugin refused " + parameters_[i].name + " = " + std::to_string(values[i]);
      return kExitParameter;
    }
    sentValues_[i] = values[i];
  }
  return kExitOk;
}

void PluginSession::Deinstantiate() {
  if (!instance_) return;
  frameHost_.BindOutput();
  bool ok = true;
  violations_.Add(-1, checker_.Run("Deinstantiate", [&] { ok = driver_.Deinstantiate(instance_); }));
  if (!ok) violations_.Add(-1, {"Deinstantiate: the plugin returned failure"});
  // Cleared even when the plugin reports failure, so a later Deinstantiate or Close does not call
  // it twice.
  instance_ = nullptr;
}

int PluginSession::ProcessFrame(int frame, const HostClock& clock, const std::vector<uint8_t>& input,
                                std::vector<float>* output, std::string* error) {
  // Empty input leaves the last upload in place, as a chained session does, whose input is the
  // previous session's output.
  if (!input.empty()) frameHost_.UploadInput(input);
  HostFrame call;
  call.instance = instance_;
  call.frame = &frameHost_;
  call.inputs = Inputs();
  call.sendTime = wantsTime_;
  // With --time-unit ms, unitsPerSecond is 1000, so host time 2.5 s is sent as 2500.
  call.sentTime = clock.seconds * clock.unitsPerSecond;
  call.bpm = clock.bpm;
  call.barPhase = clock.barPhase;
  if (!DriveHostFrame(driver_, &checker_, &violations_, frame, call, output)) {
    *error = "the plugin failed frame " + std::to_string(frame) + " (code 17)";
    return kExitPlugin;
  }
  return kExitOk;
}

bool PluginSession::ProcessFrameUnchecked(const HostClock& clock) {
  if (wantsTime_) driver_.SetTime(instance_, clock.seconds * clock.unitsPerSecond);
  driver_.SetBeatInfo(instance_, clock.bpm, clock.barPhase);
  frameHost_.BindOutput();
  return driver_.ProcessFrame(instance_, Inputs(), frameHost_.OutputFramebuffer());
}

void PluginSession::Close() {
  if (context_) {
    // Made current first, so that the deletes below act on this session's context even when
    // chained sessions share it.
    context_->MakeCurrent();
    Deinstantiate();
    if (checker_.HasDebugOutput()) checker_.Detach();
    frameHost_.Destroy();
    context_.reset();
  }
  // Runs after GL teardown and clears initialised_, so the destructor's second call to Close does
  // nothing.
  if (initialised_ && !driver_.Deinitialise()) violations_.Add(-1, {"Deinitialise: the plugin returned failure"});
  initialised_ = false;
}

}  // namespace vyr::host::cli
