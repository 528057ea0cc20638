#pragma once
// What render, sheet and bench share: the plugin, the host clock and parameter options.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "host/cli/arguments.h"
#include "host/cli/parameter_values.h"
#include "host/cli/plugin_session.h"

namespace vyr::host::cli {

// The plugin built next to this host, passed in at build time.
std::string DefaultPluginPath();

// Option names every driving command accepts (plugin, clock, tempo, parameters, checks).
std::set<std::string> CommonValueOptions();
std::set<std::string> CommonFlags();

struct Timeline {
  double rate = 30.0;       // frames per second
  double start = 0.0;       // host seconds at frame 0
  double unitsPerSecond = 1.0;  // 1000: the host time is sent in milliseconds
  double bpm = 120.0;
  double barPhase = 0.0;    // bar position at frame 0
  // Host time frame / rate (plus start), with the bar phase that tempo gives.
  HostClock ClockAt(int frame) const;
  long BarAt(int frame) const;
};

bool ParseTimeline(const Arguments& args, Timeline* timeline, std::string* error);

// --set, --ramp and --per-bar in the order given; errors are parameter errors.
bool ParseAutomations(const Arguments& args, const std::vector<ParameterInfo>& table, std::vector<Automation>* out,
                      std::string* error);

// Opens the plugin named by --plugin (with --wall-clock) and reads --set, --ramp and
// --per-bar against its parameter table. Returns an ExitCode.
int OpenSession(const Arguments& args, PluginSession* session, std::vector<Automation>* automations, std::string* error);

// A chain of plugins, one per --plugin in the order given, each one's output the next one's
// input. A --set, --ramp or --per-bar goes to every plugin that has the parameter; a name no
// plugin has is an error.
struct PluginChain {
  std::vector<std::unique_ptr<PluginSession>> sessions;
  std::vector<std::vector<Automation>> automations;  // one list per session
};
int OpenChain(const Arguments& args, PluginChain* chain, std::string* error);

// The host frame for an input of the source's size and the given output size.
FrameHostSize FrameSizes(int inputWidth, int inputHeight, int outputWidth, int outputHeight);

// Prints "vyr-host: <message>" to stderr and returns `code`.
int Fail(int code, const std::string& message);

// Closes the session, prints the contract summary (unless quiet and clean) and turns
// violations into the strict exit code.
int FinishSession(PluginSession* session, bool strict, bool quiet);
// The same for each plugin of a chain, the last first (the first one holds the context).
int FinishChain(PluginChain* chain, bool strict, bool quiet);

}  // namespace vyr::host::cli
