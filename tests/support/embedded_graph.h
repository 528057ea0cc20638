#pragma once
// A built-in model read into its graph; a read failure fails the calling test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "network/model/model_reader.h"
#include "network/models/embedded_models.h"

namespace vyr::test {

inline network::Graph EmbeddedGraph(network::PersonModel model) {
  const network::ModelBytes bytes = network::EmbeddedModel(model);
  network::Graph graph;
  std::string error;
  EXPECT_TRUE(network::ReadModel(bytes.data, bytes.size, graph, error)) << error;
  return graph;
}

// Only the outputs named (all when none are).
inline network::Graph EmbeddedGraph(network::PoseModel model, const std::vector<std::string>& outputs = {}) {
  const network::ModelBytes bytes = network::EmbeddedModel(model);
  network::Graph graph;
  std::string error;
  EXPECT_TRUE(network::ReadModel(bytes.data, bytes.size, graph, error, outputs)) << error;
  return graph;
}

}  // namespace vyr::test
