#pragma once
// The network of each model, built on first use and kept until Reset. A model whose build
// failed is not tried again while it stays selected: reading and building a model takes
// long enough to stall a frame, and it would fail the same way every frame. Selecting
// another model, or Reset, lets it be tried again.
// Owns the networks' GL objects; Reset and destruction need their context current.
#include <functional>
#include <vector>

#include "framework/gpu/gl_limits.h"
#include "network/gpu/person_network.h"

namespace vyr::personkey {

// Builds `network` for `model` within `limits`; false when it cannot be built.
// Models are rows of the model table.
using NetworkBuilder = std::function<bool(int model, const gpu::GLLimits& limits, network::PersonNetwork& network)>;

// The embedded model file of a selfie model, read and built.
bool BuildFromEmbeddedModel(int model, const gpu::GLLimits& limits, network::PersonNetwork& network);

class ModelNetworks {
 public:
  explicit ModelNetworks(NetworkBuilder build = BuildFromEmbeddedModel);

  // The network of `model`, built now within `limits` when it has not been; null when the
  // build fails, or failed before and `model` has stayed selected since.
  network::PersonNetwork* Select(int model, const gpu::GLLimits& limits);
  void Reset();

 private:
  NetworkBuilder build_;
  std::vector<network::PersonNetwork> networks_;  // one per row of the model table
  int failedModel_ = -1;  // the model last selected whose build failed
};

}  // namespace vyr::personkey
