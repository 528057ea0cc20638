// The person key's network per model: built once and kept; a model whose build failed is not
// built again every frame while it stays selected, only after another choice or a reset.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "network/gpu/person_network.h"
#include "personkey/model_networks.h"
#include "personkey/model_table.h"
#include "tests/support/embedded_graph.h"
#include "tests/support/gl_test.h"

namespace vyr::test {
namespace {

// Rows of the model table, by the indices hosts save.
constexpr int kFullBody = 0, kFast = 1;

class ModelNetworksGLTest : public GLTest {};

TEST_F(ModelNetworksGLTest, AFailedModelIsTriedAgainOnlyAfterAnotherChoiceOrAReset) {
  std::array<int, 2> builds{};
  ASSERT_EQ(personkey::ModelIndex("Full Body"), kFullBody);
  ASSERT_EQ(personkey::ModelIndex("Fast"), kFast);
  // The full-body model stands for one that cannot run here: a graph the runner refuses.
  personkey::ModelNetworks networks([&](int model, const gpu::GLLimits& limits, network::PersonNetwork& network) {
    ++builds[size_t(model)];
    if (model == kFast) return personkey::BuildFromEmbeddedModel(model, limits, network);
    network::Graph graph = EmbeddedGraph(network::PersonModel::Fast);
    graph.outputs = {graph.input};  // four channels out: refused
    std::string error;
    const bool built = network.Create(graph, limits, &error);
    EXPECT_FALSE(error.empty()) << "a refused graph says why";
    return built;
  });

  struct Frame {
    int selected;
    bool reset;  // the instance's GL cleaned before this frame
    int fullBodyBuilds, fastBuilds;
  };
  const Frame frames[] = {
      {kFullBody, false, 1, 0}, {kFullBody, false, 1, 0},
      {kFullBody, false, 1, 0}, {kFast, false, 1, 1},
      {kFast, false, 1, 1},     {kFullBody, false, 2, 1},
      {kFullBody, false, 2, 1}, {kFullBody, true, 3, 1},
      {kFast, false, 3, 2},     {kFast, false, 3, 2},
  };
  const network::PersonNetwork* fast = nullptr;
  for (size_t i = 0; i < std::size(frames); ++i) {
    const Frame& frame = frames[i];
    SCOPED_TRACE("frame " + std::to_string(i));
    if (frame.reset) {
      networks.Reset();
      fast = nullptr;
    }
    const network::PersonNetwork* network = networks.Select(frame.selected, gpu::QueryGLLimits());
    if (frame.selected == kFast) {
      ASSERT_NE(network, nullptr);
      EXPECT_TRUE(network->Exists());
      if (fast) {
        EXPECT_EQ(network, fast) << "a built network is kept";
      }
      fast = network;
    } else {
      EXPECT_EQ(network, nullptr);
    }
    EXPECT_EQ(builds[size_t(kFullBody)], frame.fullBodyBuilds);
    EXPECT_EQ(builds[size_t(kFast)], frame.fastBuilds);
  }
  networks.Reset();
  EXPECT_NO_GL_ERROR("selecting models");
}

}  // namespace
}  // namespace vyr::test
