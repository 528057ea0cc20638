#pragma once
// A long seeded random run of one plugin, as a busy VJ host drives it: instances come and
// go, outputs and inputs change size, parameters jump anywhere in their ranges and the host
// clock stands still, goes back, jumps ahead or is not a number. Every call is checked as
// `render --strict` checks it. The same seed and options replay the same calls.
#include <cstdint>
#include <string>

#include "host/cli/plugin_session.h"
#include "host/cli/soak_twins.h"
#include "host/core/odd_host_state.h"

namespace vyr::host::cli {

struct SoakOptions {
  uint64_t seed = 1;
  int frames = 1000;
  int maxInstances = 4;
  int maxSide = 4096;  // no output or input side above this; 4K frames only when it allows
  bool quiet = false;
  bool twins = true;                     // the differential pair (soak_twins.h)
  unsigned oddKinds = kEveryOddKind;     // host states the pair's odd twin meets
};

struct SoakCounts {
  long frames = 0;
  long calls = 0;
  long instancesCreated = 0;
  long reinstantiations = 0;
  long resizes = 0;
  long refused = 0;   // calls declined on sizes a plugin may refuse (1 or 2 px, aspect over 32)
  long failures = 0;  // calls the plugin failed on ordinary sizes
  TwinCounts twins;
};

// Runs the soak on a plugin already opened by `session` (loaded, initialised, scanned);
// makes its own GL context. Returns an ExitCode: 0 when nothing was found.
int SoakPlugin(PluginSession* session, const SoakOptions& options, SoakCounts* counts, std::string* error);

}  // namespace vyr::host::cli
