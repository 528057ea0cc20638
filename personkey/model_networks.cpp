#include "personkey/model_networks.h"

#include <string>
#include <utility>

#include "kit/FFGLLog.h"
#include "network/model/model_reader.h"
#include "network/models/embedded_models.h"

namespace vyr::personkey {

bool BuildFromEmbeddedModel(ModelChoice model, const gpu::GLLimits& limits, network::PersonNetwork& network) {
  const network::ModelBytes bytes = network::EmbeddedModel(
      model == ModelChoice::Fast ? network::PersonModel::Fast : network::PersonModel::FullBody);
  network::Graph graph;
  std::string error;
  if (network::ReadModel(bytes.data, bytes.size, graph, error) && network.Create(graph, limits, &error)) return true;
  // Once per failure: a failed model is not built again while it stays selected.
  ffgl::LogToHost(("the person network could not be built: " + error).c_str());
  return false;
}

ModelNetworks::ModelNetworks(NetworkBuilder build) : build_(std::move(build)) {}

network::PersonNetwork* ModelNetworks::Select(ModelChoice model, const gpu::GLLimits& limits) {
  const int index = int(model);
  if (index != failedModel_) failedModel_ = -1;
  network::PersonNetwork& network = networks_[size_t(index)];
  if (network.Exists()) return &network;
  if (index == failedModel_) return nullptr;
  if (!build_(model, limits, network)) {
    failedModel_ = index;
    return nullptr;
  }
  return &network;
}

void ModelNetworks::Reset() {
  for (network::PersonNetwork& network : networks_) network.Reset();
  failedModel_ = -1;
}

}  // namespace vyr::personkey
