#pragma once
// A built-in person model read into its graph; a read failure fails the calling test.
#include <gtest/gtest.h>

#include <string>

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

}  // namespace vyr::test
