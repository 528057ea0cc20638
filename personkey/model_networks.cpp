/*
 * Builds and caches one network per model-table row, using BuildFromEmbeddedModel as the default
 * builder. Select builds a network on first request and remembers the last failure so it is not
 * retried every frame. Reset drops all networks along with that memory.
 */
#include "personkey/model_networks.h"

#include <string>
#include <utility>

#include "kit/FFGLLog.h"
#include "network/model/model_reader.h"
#include "personkey/model_table.h"

namespace vyr::personkey {

bool BuildFromEmbeddedModel(int model, const gpu::GLLimits& limits, network::PersonNetwork& network) {
  const ModelRow& row = ModelTable()[size_t(model)];
  network::Graph graph;
  // The preset message covers pose rows, which are never read here. The same string is handed to
  // ReadModel and Create to report into.
  std::string error = "a pose model runs as a pipeline, not as one network";
  if (row.kind == ModelKind::Selfie && network::ReadModel(row.files[0].data, row.files[0].size, graph, error) &&
      network.Create(graph, limits, &error))
    return true;
  // Once per failure: a failed model is not built again while it stays selected.
  ffgl::LogToHost(("the person network could not be built: " + error).c_str());
  return false;
}

ModelNetworks::ModelNetworks(NetworkBuilder build) : build_(std::move(build)), networks_(ModelTable().size()) {}

network::PersonNetwork* ModelNetworks::Select(int model, const gpu::GLLimits& limits) {
  if (model < 0 || size_t(model) >= networks_.size()) return nullptr;
  // Choosing a different model clears the failure mark, so returning to the failed model later
  // tries it once more.
  if (model != failedModel_) failedModel_ = -1;
  network::PersonNetwork& network = networks_[size_t(model)];
  // An existing network is returned before the failure check is made.
  if (network.Exists()) return &network;
  if (model == failedModel_) return nullptr;
  if (!build_(model, limits, network)) {
    // For example, if model 1 fails, later Selects of 1 return null at once, until a Select of
    // another model clears the mark.
    failedModel_ = model;
    return nullptr;
  }
  return &network;
}

void ModelNetworks::Reset() {
  for (network::PersonNetwork& network : networks_) network.Reset();
  failedModel_ = -1;
}

}  // namespace vyr::personkey
