// How the real models lower to passes: every addition, product, activation and resize
// folded into a convolution, depthwise or mean pass; and graphs the passes cannot run refused.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "network/gpu/network_plan.h"
#include "network/gpu/pass_layout.h"
#include "network/model/model_reader.h"
#include "network/models/embedded_models.h"
#include "tests/support/embedded_graph.h"

namespace {

using namespace vyr::network;
using vyr::test::EmbeddedGraph;

TEST(NetworkPlan, BothModelsLowerToFusedPasses) {
  for (PersonModel model : {PersonModel::Fast, PersonModel::FullBody}) {
    const Graph graph = EmbeddedGraph(model);
    Plan plan;
    std::string error;
    ASSERT_TRUE(PlanGraph(graph, &plan, &error)) << error;
    std::map<StepKind, int> steps;
    for (const Step& step : plan.steps) ++steps[step.kind];
    // Every operation is one of these steps or folded into one: nothing is left over for
    // an elementwise pass.
    EXPECT_EQ(steps[StepKind::Stretch], 1);
    EXPECT_EQ(steps[StepKind::Conv], 43);
    EXPECT_EQ(steps[StepKind::Depthwise], 11);
    EXPECT_EQ(steps[StepKind::Mean], 20);  // ten means, two passes each
    EXPECT_EQ(steps[StepKind::TransposeConv], 1);
    EXPECT_EQ(steps[StepKind::DepthToSpace], 1);
    EXPECT_EQ(steps[StepKind::Elementwise], 0);
    EXPECT_EQ(plan.steps.front().output, plan.inputSlot);
    ASSERT_EQ(plan.outputSlots.size(), 1u);
    EXPECT_EQ(plan.steps.back().output, plan.outputSlots[0]);
    EXPECT_EQ(plan.slots[plan.outputSlots[0]], graph.tensors[graph.outputs[0]].shape);
    // The three 1x1 convolutions after an upsampling run at the low resolution.
    int lowResolution = 0;
    for (const Step& step : plan.steps) {
      if (step.kind == StepKind::Conv && step.addend >= 0) {
        EXPECT_EQ(plan.slots[step.addend].h * 2, plan.slots[step.source].h);
        ++lowResolution;
      }
    }
    EXPECT_EQ(lowResolution, 3);
  }
}

TEST(NetworkPlan, RefusesWhatThePassesCannotRun) {
  const Graph graph = EmbeddedGraph(PersonModel::Fast);
  auto refuse = [&](const char* what, auto change) {
    Graph broken = graph;
    change(broken);
    Plan plan;
    std::string error;
    EXPECT_FALSE(PlanGraph(broken, &plan, &error)) << what;
    EXPECT_FALSE(error.empty()) << what;
    EXPECT_TRUE(plan.steps.empty()) << what;
  };
  auto first = [](Graph& g, OpKind kind) -> Operation& {
    for (Operation& op : g.operations) {
      if (op.kind == kind) return op;
    }
    return g.operations.front();
  };
  refuse("an overlapping transposed convolution", [&](Graph& g) { first(g, OpKind::TransposeConvBias).strideH = 1; });
  refuse("a resize with aligned corners", [&](Graph& g) { first(g, OpKind::ResizeBilinear).alignCorners = true; });
  refuse("a filter of the wrong depth", [&](Graph& g) {
    Operation& conv = first(g, OpKind::Conv2D);
    g.tensors[conv.inputs[1]].shape.c += 1;
  });
  refuse("no output", [&](Graph& g) { g.outputs = {-1}; });
}

TEST(NetworkPlan, LayersSplitIntoDrawsOfFewVariants) {
  struct Case {
    StepKind kind;
    int layers;
    std::vector<int> counts, outputs;
  };
  const Case cases[] = {
      {StepKind::Conv, 1, {1}, {1}},          {StepKind::Conv, 4, {4}, {4}},
      {StepKind::Conv, 6, {6}, {8}},          {StepKind::Conv, 18, {8, 8, 2}, {8, 8, 4}},
      {StepKind::Conv, 22, {8, 8, 6}, {8, 8, 8}}, {StepKind::Depthwise, 22, {4, 4, 4, 4, 4, 2}, {4, 4, 4, 4, 4, 4}},
      {StepKind::Mean, 4, {4}, {4}},
      {StepKind::DepthToSpace, 1, {1}, {1}},  {StepKind::Stretch, 1, {1}, {1}},
  };
  for (const Case& c : cases) {
    std::vector<DrawSlices> split = SplitLayers(c.kind, c.layers);
    ASSERT_EQ(split.size(), c.counts.size()) << c.layers;
    int first = 0;
    for (size_t i = 0; i < split.size(); ++i) {
      EXPECT_EQ(split[i].first, first);
      EXPECT_EQ(split[i].count, c.counts[i]);
      EXPECT_EQ(split[i].outputs, c.outputs[i]);
      first += split[i].count;
    }
  }
}

}  // namespace
