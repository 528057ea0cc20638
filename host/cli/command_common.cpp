/*
 * Shared pieces of the subcommands: the options every command accepts, a timeline that maps a
 * frame index to host clock values and a bar number, and the parsing of timeline and automation
 * options. It also opens and finishes a single plugin session or a chain of them. Fail prints with
 * a fixed prefix and returns its code, so callers can return its result directly.
 */
#include "host/cli/command_common.h"

#include <cmath>
#include <cstdio>

#include "host/cli/exit_codes.h"

namespace vyr::host::cli {

std::string DefaultPluginPath() { return VYR_DEFAULT_PLUGIN; }

std::set<std::string> CommonValueOptions() {
  return {"plugin", "rate", "start", "time-unit", "bpm", "bar-phase", "set", "ramp", "per-bar"};
}

std::set<std::string> CommonFlags() { return {"wall-clock", "strict", "quiet"}; }

HostClock Timeline::ClockAt(int frame) const {
  HostClock clock;
  // At 30 fps with start 0, frame 45 is 1.5 s.
  clock.seconds = start + frame / rate;
  clock.unitsPerSecond = unitsPerSecond;
  clock.bpm = static_cast<float>(bpm);
  // At 120 bpm a bar lasts 2 s, so 1.5 s with bar-phase 0 gives 0.75 bars and a barPhase of 0.75.
  const double bars = barPhase + clock.seconds * bpm / 240.0;  // four beats to the bar
  clock.barPhase = static_cast<float>(bars - std::floor(bars));
  return clock;
}

long Timeline::BarAt(int frame) const {
  // This is the same count as in ClockAt, floored in double: 1.5 s at 120 bpm is bar 0 and 2.0 s
  // is bar 1.
  return static_cast<long>(std::floor(barPhase + (start + frame / rate) * bpm / 240.0));
}

bool ParseTimeline(const Arguments& args, Timeline* timeline, std::string* error) {
  if (!args.Double("rate", 30.0, &timeline->rate, error) || !args.Double("start", 0.0, &timeline->start, error) ||
      !args.Double("bpm", 120.0, &timeline->bpm, error) || !args.Double("bar-phase", 0.0, &timeline->barPhase, error))
    return false;
  // The positive rate that ClockAt and BarAt divide by is ensured here.
  if (timeline->rate <= 0.0 || timeline->rate > 1000.0) {
    *error = "--rate needs frames per second above 0 (up to 1000)";
    return false;
  }
  const std::string unit = args.Value("time-unit", "s");
  if (unit != "s" && unit != "ms") {
    *error = "--time-unit needs s or ms";
    return false;
  }
  // Only the clock's unit changes with ms; start and rate stay in seconds.
  timeline->unitsPerSecond = unit == "ms" ? 1000.0 : 1.0;
  if (timeline->bpm <= 0.0 || timeline->bpm > 1000.0) {
    *error = "--bpm needs a tempo above 0 (up to 1000)";
    return false;
  }
  return true;
}

bool ParseAutomations(const Arguments& args, const std::vector<ParameterInfo>& table, std::vector<Automation>* out,
                      std::string* error) {
  const std::pair<const char*, Automation::Kind> kinds[] = {
      {"set", Automation::Kind::kConstant}, {"ramp", Automation::Kind::kRamp}, {"per-bar", Automation::Kind::kPerBar}};
  // Collects all --set texts first, then --ramp, then --per-bar, each group in the order given;
  // the first text that fails to parse ends the call.
  for (const auto& [option, kind] : kinds) {
    for (const std::string& text : args.Values(option)) {
      Automation automation;
      if (!ParseAutomation(table, kind, text, &automation, error)) return false;
      out->push_back(automation);
    }
  }
  return true;
}

int OpenSession(const Arguments& args, PluginSession* session, std::vector<Automation>* automations, std::string* error) {
  if (const int code = session->Open(args.Value("plugin", DefaultPluginPath()), args.Has("wall-clock"), error)) return code;
  // A non-zero code from Open returns at once, and an automation failure becomes kExitParameter.
  return ParseAutomations(args, session->parameters(), automations, error) ? kExitOk : kExitParameter;
}

int OpenChain(const Arguments& args, PluginChain* chain, std::string* error) {
  // Each --plugin opens one session in the order given; the default path is used when there is
  // none.
  std::vector<std::string> paths = args.Values("plugin");
  if (paths.empty()) paths.push_back(DefaultPluginPath());
  for (const std::string& path : paths) {
    chain->sessions.push_back(std::make_unique<PluginSession>());
    if (const int code = chain->sessions.back()->Open(path, args.Has("wall-clock"), error)) return code;
  }
  chain->automations.resize(chain->sessions.size());
  const std::pair<const char*, Automation::Kind> kinds[] = {
      {"set", Automation::Kind::kConstant}, {"ramp", Automation::Kind::kRamp}, {"per-bar", Automation::Kind::kPerBar}};
  for (const auto& [option, kind] : kinds) {
    for (const std::string& text : args.Values(option)) {
      bool found = false;
      // A text goes to every session whose parameter table accepts it, so a name shared by several
      // plugins sets each of them.
      for (size_t i = 0; i < chain->sessions.size(); ++i) {
        Automation automation;
        std::string unknown;
        if (!ParseAutomation(chain->sessions[i]->parameters(), kind, text, &automation, &unknown)) {
          // The reported error is the last session's parse error, and it is kept only when no
          // session accepted the text.
          if (i + 1 == chain->sessions.size() && !found) *error = unknown;
          continue;
        }
        chain->automations[i].push_back(automation);
        found = true;
      }
      if (!found) return kExitParameter;
    }
  }
  return kExitOk;
}

FrameHostSize FrameSizes(int inputWidth, int inputHeight, int outputWidth, int outputHeight) {
  FrameHostSize size;
  size.inputWidth = inputWidth;
  size.inputHeight = inputHeight;
  size.outputWidth = outputWidth;
  size.outputHeight = outputHeight;
  return size;
}

int Fail(int code, const std::string& message) {
  std::fprintf(stderr, "vyr-host: %s\n", message.c_str());
  return code;
}

int FinishSession(PluginSession* session, bool strict, bool quiet) {
  session->Close();
  const ViolationLog& log = session->violations();
  if (!quiet || log.total() > 0) std::fprintf(stderr, "%s\n", log.Summary().c_str());
  // The summary is printed unless --quiet is given, and always when there are violations; only
  // --strict turns violations into a failing code.
  return strict && log.total() > 0 ? kExitViolations : kExitOk;
}

int FinishChain(PluginChain* chain, bool strict, bool quiet) {
  int result = kExitOk;
  // Sessions finish in reverse order, and each failure overwrites result, so the code returned is
  // that of the earliest failing session in the chain.
  for (auto session = chain->sessions.rbegin(); session != chain->sessions.rend(); ++session) {
    if (const int code = FinishSession(session->get(), strict, quiet)) result = code;
  }
  return result;
}

}  // namespace vyr::host::cli
