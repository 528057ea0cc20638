#pragma once
// One plugin driven as a host drives it: load and scan, a headless GL context, instances,
// and frames, with every host-contract check on. Violations go to the ViolationLog.
#include <memory>
#include <string>
#include <vector>

#include "host/cli/violation_log.h"
#include "host/core/contract_checker.h"
#include "host/core/frame_host.h"
#include "host/core/headless_gl_context.h"
#include "host/core/plugin_driver.h"

namespace vyr::host::cli {

struct HostClock {
  double seconds = 0.0;          // host time
  double unitsPerSecond = 1.0;   // set time sends seconds * unitsPerSecond
  float bpm = 120.0f;
  float barPhase = 0.0f;
};

class PluginSession {
 public:
  ~PluginSession();

  // Sets FX_DEMO_CLOCK (unless wallClock) and pins Mesa to GL 4.1 before the plugin is
  // loaded, loads it, checks it is FFGL 2, initialises it and reads its parameter table.
  // Returns an ExitCode; says why in *error.
  int Open(const std::string& pluginPath, bool wallClock, std::string* error);
  const PluginIdentity& identity() const { return identity_; }
  const PluginExtendedInfo& extendedInfo() const { return extendedInfo_; }
  const std::vector<ParameterInfo>& parameters() const { return parameters_; }
  const PluginDriver& driver() const { return driver_; }

  // The GL context and host frame (input and output textures). With `previous`, a plugin
  // chained after another: it shares that session's context and takes its output as input
  // (size.input* must be the previous output size).
  int StartGL(const FrameHostSize& size, std::string* error, const PluginSession* previous = nullptr);
  const FrameHost& frameHost() const { return frameHost_; }
  void UploadInput(const std::vector<uint8_t>& rgba) { frameHost_.UploadInput(rgba); }
  std::string GLDescription() const;

  // A new instance for the output viewport, with the parameter values pushed.
  int Instantiate(const std::vector<float>& values, std::string* error);
  // Sends only values that changed since last sent.
  int SetParameters(const std::vector<float>& values, std::string* error);
  void Deinstantiate();

  // Uploads `input` (RGBA8, premultiplied, top row first; ignored when empty), sends time
  // and beat, processes one frame with the contract checked. Reads the output back into
  // *output when given, and checks it.
  int ProcessFrame(int frame, const HostClock& clock, const std::vector<uint8_t>& input, std::vector<float>* output,
                   std::string* error);
  // The same frame without checks or readback, for timing.
  bool ProcessFrameUnchecked(const HostClock& clock);

  ViolationLog& violations() { return violations_; }
  // Every GL call is checked; the summary line goes to stderr. Ends GL and de-initialises.
  void Close();

 private:
  std::vector<FFGLTextureStruct*> Inputs();

  PluginDriver driver_;
  PluginIdentity identity_;
  PluginExtendedInfo extendedInfo_;
  std::vector<ParameterInfo> parameters_;
  bool initialised_ = false;
  bool wantsTime_ = true;

  std::shared_ptr<HeadlessGLContext> context_;  // shared along a chain; the first session made it
  FrameHost frameHost_;
  ContractChecker checker_;
  FFGLTextureStruct inputTexture_{};
  FFInstanceID instance_ = nullptr;
  std::vector<float> sentValues_;
  ViolationLog violations_;
};

}  // namespace vyr::host::cli
