#pragma once
// The key's parameters as the host lists them, in host order: the name is the saved
// identity and the main program's uniform, the display name what a VJ reads, the group
// where a host shows it.
#include <array>
#include <string>
#include <vector>

namespace vyr::personkey {

struct ParameterRow {
  const char* name;
  const char* displayName;
  const char* group;
  float defaultValue;
  std::vector<std::string> labels;  // empty: a 0..1 slider
};

// Performers comes last: hosts that save settings by index keep every earlier one.
enum Parameter { kModel, kNetworkRate, kHardness, kThreshold, kEdgeRefinement, kSmoothing, kView, kPerformers, kParameterCount };

const std::array<ParameterRow, kParameterCount>& PersonKeyParameters();

// Labels of kView, by index; kModel's are the model table's rows. Later labels are
// appended, so saved settings keep their meaning.
enum class ViewChoice { Keyed = 0, Matte = 1, Network = 2, Tracks = 3 };

}  // namespace vyr::personkey
