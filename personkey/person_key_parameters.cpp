/*
 * Holds the host's parameter table in a function-local static built on the first call. The rows
 * are indexed by the Parameter enum, so their order must match it.
 */
#include "personkey/person_key_parameters.h"

#include "personkey/model_table.h"

namespace vyr::personkey {

const std::array<ParameterRow, kParameterCount>& PersonKeyParameters() {
  // Option rows' defaults are label indices: Network_Rate's 0 is "Every Frame" and View's 0 is
  // "Keyed".
  static const std::array<ParameterRow, kParameterCount> rows = {{
      {"Model", "Model", "Network", 0, ModelLabels()},
      {"Network_Rate", "Network Runs", "Network", 0,
       {"Every Frame", "Every 2nd Frame", "Every 3rd Frame", "Every 4th Frame"}},
      {"Hardness", "Matte Hardness", "Matte", 0.5f, {}},
      {"Threshold", "Matte Threshold", "Matte", 0.5f, {}},
      {"Edge_Refinement", "Edge Refinement", "Matte", 1.0f, {}},
      {"Smoothing", "Temporal Smoothing", "Matte", 0.6f, {}},
      {"View", "View", "View", 0, {"Keyed", "Matte", "Network", "Tracks"}},
      {"Performers", "Performers", "Network", 0, {"1", "2", "3", "4"}},
  }};
  return rows;
}

}  // namespace vyr::personkey
