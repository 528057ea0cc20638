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

enum Parameter { kModel, kNetworkRate, kHardness, kThreshold, kEdgeRefinement, kSmoothing, kView, kParameterCount };

const std::array<ParameterRow, kParameterCount>& PersonKeyParameters();

// Labels of kView, by index; kModel's are the model table's rows.
enum class ViewChoice { Keyed = 0, Matte = 1, Network = 2 };

}  // namespace vyr::personkey
