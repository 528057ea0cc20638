#pragma once
// The network of each model, built on first use and kept until Reset. A model whose build
// failed is not tried again while it stays selected: reading and building a model takes
// long enough to stall a frame, and it would fail the same way every frame. Selecting
// another model, or Reset, lets it be tried again.
// Owns the networks' GL objects; Reset and destruction need their context current.
#include <array>
#include <functional>

#include "framework/gpu/gl_limits.h"
#include "network/gpu/person_network.h"
#include "personkey/person_key_parameters.h"

namespace vyr::personkey {

// Builds `network` for `model` within `limits`; false when it cannot be built.
using NetworkBuilder =
    std::function<bool(ModelChoice model, const gpu::GLLimits& limits, network::PersonNetwork& network)>;

// The embedded model file of `model`, read and built.
bool BuildFromEmbeddedModel(ModelChoice model, const gpu::GLLimits& limits, network::PersonNetwork& network);

class ModelNetworks {
 public:
  explicit ModelNetworks(NetworkBuilder build = BuildFromEmbeddedModel);

  // The network of `model`, built now within `limits` when it has not been; null when the
  // build fails, or failed before and `model` has stayed selected since.
  network::PersonNetwork* Select(ModelChoice model, const gpu::GLLimits& limits);
  void Reset();

 private:
  NetworkBuilder build_;
  std::array<network::PersonNetwork, 2> networks_;
  int failedModel_ = -1;  // the ModelChoice last selected whose build failed
};

}  // namespace vyr::personkey
