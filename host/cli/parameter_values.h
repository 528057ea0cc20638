#pragma once
// Parameter values given on the command line: by name or display name, as numbers or
// option labels, checked against the plugin's ranges, and simple automation over frames.
#include <string>
#include <vector>

#include "host/core/plugin_driver.h"

namespace vyr::host::cli {

// Finds a parameter by name or display name; spaces and underscores are the same and case
// does not matter. Null when none.
const ParameterInfo* FindParameter(const std::vector<ParameterInfo>& table, const std::string& name);

// "unknown parameter "X"; valid names: Palette, Glow, ..." and friends.
std::string UnknownParameterMessage(const std::vector<ParameterInfo>& table, const std::string& name);

// A number (or an option label, or on/off for booleans) checked against the parameter's
// range and options.
bool ParseParameterValue(const ParameterInfo& parameter, const std::string& text, float* value, std::string* error);

// Text for a value: the option label when there is one, else the number.
std::string FormatParameterValue(const ParameterInfo& parameter, float value);

struct Automation {
  enum class Kind { kConstant, kRamp, kPerBar };
  Kind kind = Kind::kConstant;
  size_t index = 0;            // into the parameter table
  std::vector<float> values;   // constant: 1; ramp: from, to; per bar: one per bar, cycled
};

// Parses "NAME=VALUE" (--set), "NAME=FROM:TO" (--ramp) or "NAME=V1,V2,..." (--per-bar).
bool ParseAutomation(const std::vector<ParameterInfo>& table, Automation::Kind kind, const std::string& text,
                     Automation* automation, std::string* error);

// Values of every parameter for one frame: defaults, then each automation in order.
// Where frame `frame` of `frames` lies along a ramp, 0..1; 0 for a single frame.
inline double RampProgress(int frame, int frames) {
  return frames > 1 ? static_cast<double>(frame) / (frames - 1) : 0.0;
}

// `progress` runs 0..1 over the rendered frames (RampProgress); `bar` is the host's whole
// bars elapsed.
std::vector<float> ParameterValuesAt(const std::vector<ParameterInfo>& table, const std::vector<Automation>& automations,
                                     double progress, long bar);

}  // namespace vyr::host::cli
