#pragma once
// The soak's differential pair: two instances of the plugin fed identical sizes, parameters,
// input and time. Now and then one of them renders under odd host state (a scissor box,
// host samplers, another active unit, a host program or buffers, a multisampled target, a
// host's pixel store, stale padding or filtering of the input, a stencil test, an over-bright
// input, or top-left orientation when the plugin offers it) while its twin renders in the
// default state; the pictures must match
// wherever the host state lets the plugin draw. Some pairs make their odd twin under the
// host's pixel store too. A pair whose pictures differed is replaced, since their histories
// now differ too.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/cli/frame_driver.h"
#include "host/cli/plugin_session.h"
#include "host/cli/soak_dice.h"
#include "host/core/contract_checker.h"
#include "host/core/multisampled_output.h"
#include "host/core/odd_host_state.h"

namespace vyr::host::cli {

struct TwinCounts {
  long frames = 0;       // frames both twins rendered
  long oddFrames = 0;    // of which one twin rendered under odd host state
  long pairs = 0;        // pairs made
  long differences = 0;  // frames whose pictures differed
};

class SoakTwins {
 public:
  // oddKinds: the OddHostKind values to use (top-left only when the plugin offers it).
  SoakTwins(PluginSession* session, ContractChecker* checker, uint64_t seed, unsigned oddKinds, TwinCounts* counts);
  // Context current, after the checker is attached.
  bool Start(int sideCap, std::string* error);
  // Maybe one frame of the pair; findings go to the session's violations under `frame`.
  void Step(int frame);
  // Deletes the pair and the host's objects; context current.
  void Stop();

 private:
  struct Twin {
    FFInstanceID id = nullptr;
    FrameHost frame;
    FFGLTextureStruct input{};
    bool topLeft = false;
    bool ok = false;
    std::vector<float> output;
  };

  bool CreatePair(int frame);
  void DeletePair();
  bool MakeFrames(const FrameHostSize& size);
  void SetParameters(int frame, int count);
  double NextHostTime();
  OddHostState PickOddState(const FrameHostSize& size);
  // The host frame of `twin` at `seconds` with the pair's bar phase.
  HostFrame FrameOf(Twin& twin, double seconds) const;
  void Render(Twin& twin, int frame, double seconds);
  void RenderOdd(Twin& twin, int frame, double seconds, const OddHostState& state);
  void Compare(int frame, const Twin& odd, const OddHostState& state);

  PluginSession& session_;
  const PluginDriver& driver_;
  ContractChecker& checker_;
  SoakDice dice_;
  unsigned oddKinds_;
  TwinCounts& counts_;
  OddHostObjects objects_;
  MultisampledOutput multisampled_;
  Twin twins_[2];
  bool live_ = false;
  int oddTwin_ = 0;  // the top-left or over-bright one, when the pair has one
  bool overBright_ = false;
  double hostSeconds_ = 0.0;
  double rate_ = 60.0;
  float barPhase_ = 0.0f;
  bool inputDrawn_ = false;
};

}  // namespace vyr::host::cli
