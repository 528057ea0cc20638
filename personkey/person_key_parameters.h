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

// Labels of kModel and kView, by index; later labels are appended, so saved settings keep
// their meaning.
enum class ModelChoice { FullBody = 0, Fast = 1, Stage = 2, StageLite = 3 };
enum class ViewChoice { Keyed = 0, Matte = 1, Network = 2, Tracks = 3 };

// The stage models track performers over the frame; the others see the whole frame at once.
inline bool IsStageModel(ModelChoice model) { return model == ModelChoice::Stage || model == ModelChoice::StageLite; }

}  // namespace vyr::personkey
