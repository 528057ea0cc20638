// How the real models lower to passes: every addition, product, activation and resize
// folded into a convolution, depthwise or mean pass; and graphs the passes cannot run refused.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "network/gpu/network_plan.h"
#include "network/gpu/pass_layout.h"
#include "network/model/model_reader.h"
#include "network/models/embedded_models.h"
#include "tests/support/embedded_graph.h"

namespace {

using namespace vyr::network;
using vyr::test::EmbeddedGraph;

// Every slot a step reads was written by an earlier step, and every output is written.
void ExpectReadsAfterWrites(const Plan& plan) {
  std::vector<bool> written(plan.slots.size(), false);
  for (size_t i = 0; i < plan.steps.size(); ++i) {
    const Step& step = plan.steps[i];
    for (int read : {step.source, step.gate, step.addend, step.residual}) {
      if (read >= 0) {
        EXPECT_TRUE(written[size_t(read)]) << "step " << i << " reads slot " << read;
      }
    }
    written[size_t(step.output)] = true;
  }
  for (int slot : plan.outputSlots) EXPECT_TRUE(written[size_t(slot)]);
}

TEST(NetworkPlan, BothModelsLowerToFusedPasses) {
  for (PersonModel model : {PersonModel::Fast, PersonModel::FullBody}) {
    const Graph graph = EmbeddedGraph(model);
    Plan plan;
    std::string error;
    ASSERT_TRUE(PlanGraph(graph, &plan, &error)) << error;
    ExpectReadsAfterWrites(plan);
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

  // Paddings ride in the windows that read them, and gathers take four pieces at most.
  const Graph detector = EmbeddedGraph(PoseModel::Detector);
  auto refuseInDetector = [&](const char* what, auto change) {
    Graph broken = detector;
    change(broken);
    Plan plan;
    std::string error;
    EXPECT_FALSE(PlanGraph(broken, &plan, &error)) << what;
    EXPECT_NE(error.find(what), std::string::npos) << error;
    EXPECT_TRUE(plan.steps.empty()) << what;
  };
  refuseInDetector("a padding as the graph's output", [&](Graph& g) { g.outputs.push_back(first(g, OpKind::Pad).output); });
  refuseInDetector("a padding read by anything but a window", [&](Graph& g) {
    const int padded = first(g, OpKind::Pad).output;
    Operation& add = first(g, OpKind::Add);
    add.inputs[0] = add.inputs[1] = padded;
  });
  refuseInDetector("a concatenation of more than four", [&](Graph& g) {
    Operation& concat = first(g, OpKind::Concatenation);
    concat.inputs.push_back(concat.inputs[0]);
    concat.inputs.push_back(concat.inputs[1]);
  });
}

TEST(NetworkPlan, ThePoseModelsLowerWithPaddingFoldedAndOutputsKept) {
  struct Case {
    PoseModel model;
    std::vector<std::string> outputs;
    int gathers;  // reshapes that move values, and concatenations
  };
  const Case cases[] = {
      {PoseModel::Detector, {}, 8},
      {PoseModel::LandmarkLite, {"Identity", "Identity_1", "Identity_2"}, 0},
      {PoseModel::LandmarkFull, {"Identity", "Identity_1", "Identity_2"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.model));
    const Graph graph = EmbeddedGraph(c.model, c.outputs);
    Plan plan;
    std::string error;
    // The detector's heads fold the residual of a convolution lowered ahead of its turn,
    // whose own input is a resize not yet reached: that must wait, not fail.
    ASSERT_TRUE(PlanGraph(graph, &plan, &error)) << error;
    ExpectReadsAfterWrites(plan);
    ASSERT_EQ(plan.outputSlots.size(), graph.outputs.size());
    for (size_t k = 0; k < graph.outputs.size(); ++k) {
      EXPECT_EQ(plan.slots[size_t(plan.outputSlots[k])], graph.tensors[size_t(graph.outputs[k])].shape);
    }
    std::map<StepKind, int> steps;
    int relu6 = 0;
    for (const Step& step : plan.steps) {
      ++steps[step.kind];
      relu6 += step.activation == Activation::Relu6;
    }
    EXPECT_EQ(steps[StepKind::Gather], c.gathers);
    EXPECT_EQ(steps[StepKind::MaxPool], c.model == PoseModel::Detector ? 0 : 2);
    EXPECT_GT(relu6, 0);
    // No padding is a pass of its own: every padding rides in the window reading it.
    int padOperations = 0, padded = 0;
    for (const Operation& op : graph.operations) padOperations += op.kind == OpKind::Pad;
    for (const Step& step : plan.steps) padded += step.padTop > 0 && step.strideH == 2;
    EXPECT_GT(padOperations, 0);
    EXPECT_GE(padded, padOperations);
  }
}

TEST(NetworkPlan, LayersSplitIntoDrawsOfFewVariantsWithinTheBlock) {
  const DrawCapacity large{4096, 8}, minimum{1024, 8}, fourTargets{4096, 4}, shallow{1024, 8, 16}, thin{4096, 8, 8};
  struct Case {
    StepExtent step;
    DrawCapacity capacity;
    std::vector<int> counts, outputs;
    std::vector<int> shares;  // the source layers each draw of an output group sums
  };
  const Case cases[] = {
      {{StepKind::Conv, 1}, large, {1}, {1}, {1}},
      {{StepKind::Conv, 4}, large, {4}, {4}, {1}},
      {{StepKind::Conv, 6}, large, {6}, {8}, {1}},
      {{StepKind::Conv, 18}, large, {8, 8, 2}, {8, 8, 4}, {1}},
      {{StepKind::Conv, 22}, large, {8, 8, 6}, {8, 8, 8}, {1}},
      {{StepKind::Conv, 22}, fourTargets, {4, 4, 4, 4, 4, 2}, {4, 4, 4, 4, 4, 4}, {1}},
      {{StepKind::Depthwise, 22, 22, 9}, large, {4, 4, 4, 4, 4, 2}, {4, 4, 4, 4, 4, 4}, {22}},
      {{StepKind::Mean, 4}, large, {4}, {4}, {1}},
      {{StepKind::DepthToSpace, 1}, large, {1}, {1}, {1}},
      {{StepKind::Stretch, 1}, large, {1}, {1}, {1}},
      // A one-channel output takes one target whatever the kind.
      {{StepKind::Elementwise, 1, 1, 1, true}, large, {1}, {1}, {1}},
      {{StepKind::Mean, 1, 1, 1, true}, large, {1}, {1}, {1}},
      // The selfie models' largest draw: eight layers from 32 fit 64 KB, four fit 16 KB.
      {{StepKind::Conv, 8, 32, 1}, large, {8}, {8}, {32}},
      {{StepKind::Conv, 8, 32, 1}, minimum, {4, 4}, {4, 4}, {32}},
      // 3x3 over 32 layers fits neither: the source splits in equal shares.
      {{StepKind::Conv, 8, 32, 9}, large, {4, 4}, {4, 4}, {16, 16}},
      {{StepKind::Conv, 8, 32, 9}, minimum, {4, 4}, {4, 4}, {7, 7, 7, 7, 4}},
      {{StepKind::Conv, 1, 32, 9, true}, minimum, {1}, {1}, {16, 16}},
      // A source stored in parts of 16 layers: equal shares of each part, none across two.
      {{StepKind::Conv, 8, 32, 9}, shallow, {4, 4}, {4, 4}, {6, 6, 4, 6, 6, 4}},
      // Whole parts where the block holds them; outputs in parts of eight, groups within them.
      {{StepKind::Conv, 20, 20, 1}, thin, {8, 8, 4}, {8, 8, 4}, {8, 8, 4}},
      {{StepKind::Depthwise, 22, 22, 9}, thin, {4, 4, 4, 4, 4, 2}, {4, 4, 4, 4, 4, 4}, {22}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("kind " + std::to_string(int(c.step.kind)) + ", " + std::to_string(c.step.layers) + " layers from " +
                 std::to_string(c.step.sourceLayers) + ", " + std::to_string(c.capacity.weightVectors) + " vectors");
    std::string error;
    const std::vector<DrawSlices> split = SplitLayers(c.step, c.capacity, &error);
    ASSERT_EQ(split.size(), c.counts.size() * c.shares.size()) << error;
    int first = 0;
    for (size_t group = 0; group < c.counts.size(); ++group) {
      int input = 0;
      for (size_t share = 0; share < c.shares.size(); ++share) {
        const DrawSlices& draw = split[group * c.shares.size() + share];
        EXPECT_EQ(draw.first, first);
        EXPECT_EQ(draw.count, c.counts[group]);
        EXPECT_EQ(draw.outputs, c.outputs[group]);
        EXPECT_EQ(draw.firstInput, input);
        EXPECT_EQ(draw.inputs, c.shares[share]);
        EXPECT_EQ(draw.continues, share > 0);
        EXPECT_EQ(draw.finishes, share + 1 == c.shares.size());
        EXPECT_LE(WeightVectors(c.step, draw.outputs, draw.inputs), c.capacity.weightVectors);
        // Every layer a draw writes or sums in the part it binds.
        const int partLayers = c.capacity.partLayers;
        EXPECT_EQ(draw.parts.output, first / partLayers);
        EXPECT_EQ((first + draw.count - 1) / partLayers, draw.parts.output);
        if (c.step.kind == StepKind::Conv) {
          EXPECT_EQ(draw.parts.source, input / partLayers);
          EXPECT_EQ((input + draw.inputs - 1) / partLayers, draw.parts.source);
        } else {
          EXPECT_EQ(draw.parts.source, draw.parts.output);
        }
        input += c.shares[share];
      }
      first += c.counts[group];
    }
  }
}

TEST(NetworkPlan, ADepthToSpaceReadsEachPartOfItsSourceInDrawsOfItsOwn) {
  // The detector's: 7x7x1152 into 14x14x288, block b reading source layers 72b on. In parts
  // of 256 layers, block 3 of the output layers from 40 on lies in the second part.
  StepExtent step{StepKind::DepthToSpace, 72, 288};
  step.channels = 288;
  step.blocks = 4;
  std::string error;
  const std::vector<DrawSlices> split = SplitLayers(step, DrawCapacity{1024, 8, 256}, &error);
  ASSERT_EQ(split.size(), 18u + 8u) << error;
  for (const DrawSlices& draw : split) {
    SCOPED_TRACE(std::to_string(draw.first) + ", blocks from " + std::to_string(draw.firstBlock));
    const bool straddles = draw.first >= 40;
    EXPECT_EQ(draw.firstBlock, straddles && draw.parts.source == 1 ? 3 : 0);
    EXPECT_EQ(draw.endBlock, straddles && draw.parts.source == 0 ? 3 : 4);
    EXPECT_EQ(draw.parts.output, 0);
  }
  // Under one part, one draw a group writes every block.
  const std::vector<DrawSlices> whole = SplitLayers(step, DrawCapacity{1024, 8}, &error);
  ASSERT_EQ(whole.size(), 18u);
  EXPECT_EQ(whole[0].firstBlock, 0);
  EXPECT_EQ(whole[0].endBlock, 4);

  // 18 channels a block: block 1's first four output layers read source layers 4 to 8,
  // across the boundary of parts of eight. Refused, as is a gather of a tensor in parts.
  StepExtent odd{StepKind::DepthToSpace, 5, 18};
  odd.channels = 18;
  odd.blocks = 4;
  EXPECT_TRUE(SplitLayers(odd, DrawCapacity{1024, 8, 8}, &error).empty());
  EXPECT_NE(error.find("parts"), std::string::npos) << error;
  EXPECT_EQ(SplitLayers(odd, DrawCapacity{1024, 8, 24}, &error).size(), 2u) << error;
  error.clear();
  EXPECT_TRUE(SplitLayers({StepKind::Gather, 2, 9}, DrawCapacity{1024, 8, 8}, &error).empty());
  EXPECT_NE(error.find("parts"), std::string::npos) << error;
}

TEST(NetworkPlan, RefusesOnlyWhatNoSplitCanFit) {
  std::string error;
  // One input layer's 25 taps for one output layer are 101 vectors.
  EXPECT_TRUE(SplitLayers({StepKind::Conv, 1, 4, 25}, DrawCapacity{64, 8}, &error).empty());
  EXPECT_NE(error.find("do not fit"), std::string::npos) << error;
  EXPECT_TRUE(SplitLayers({StepKind::Depthwise, 1, 1, 25}, DrawCapacity{64, 8}, &error).empty());

  DrawCapacity capacity;
  EXPECT_TRUE(CapacityOf(vyr::gpu::GL41Minimums(), &capacity, &error)) << error;
  EXPECT_EQ(capacity.weightVectors, 1024);
  EXPECT_EQ(capacity.outputs, 8);
  vyr::gpu::GLLimits generous = vyr::gpu::GL41Minimums();
  generous.uniformBlockBytes = 1 << 20;
  EXPECT_TRUE(CapacityOf(generous, &capacity, &error));
  EXPECT_EQ(capacity.weightVectors, kLargestWeightBlock) << "a program declares at most 64 KB";
  vyr::gpu::GLLimits twoTargets = vyr::gpu::GL41Minimums();
  twoTargets.drawBuffers = 2;
  EXPECT_FALSE(CapacityOf(twoTargets, &capacity, &error));
  EXPECT_FALSE(error.empty());

  // Both models plan under GL 4.1's minimums, and with array textures of eight layers (their
  // tensors stored in parts); not with fewer than a draw writes, nor tensors wider than textures.
  for (PersonModel model : {PersonModel::Fast, PersonModel::FullBody}) {
    const Graph graph = EmbeddedGraph(model);
    Plan plan;
    std::vector<PlannedDraw> draws;
    ASSERT_TRUE(PlanGraph(graph, &plan, &error)) << error;
    EXPECT_TRUE(PlanDraws(graph, plan, vyr::gpu::GL41Minimums(), plan.outputSlots[0], &capacity, &draws, &error)) << error;
    vyr::gpu::GLLimits shallow = vyr::gpu::GL41Minimums();
    shallow.arrayTextureLayers = 8;
    EXPECT_TRUE(PlanDraws(graph, plan, shallow, plan.outputSlots[0], &capacity, &draws, &error)) << error;
    shallow.arrayTextureLayers = 7;
    EXPECT_FALSE(PlanDraws(graph, plan, shallow, -1, &capacity, &draws, &error));
    EXPECT_NE(error.find("layers"), std::string::npos) << error;
    vyr::gpu::GLLimits narrow = vyr::gpu::GL41Minimums();
    narrow.textureSize = 128;
    EXPECT_FALSE(PlanDraws(graph, plan, narrow, -1, &capacity, &draws, &error));
    EXPECT_NE(error.find("larger"), std::string::npos) << error;
  }
  // The pose models hold layers whose weights fit no 16 KB block whole: their sources split.
  // The detector's 1152-channel tensors, 288 layers, are stored in two parts of 256.
  for (PoseModel model : {PoseModel::Detector, PoseModel::LandmarkLite, PoseModel::LandmarkFull}) {
    SCOPED_TRACE(int(model));
    const Graph graph = EmbeddedGraph(model);
    Plan plan;
    std::vector<PlannedDraw> draws;
    ASSERT_TRUE(PlanGraph(graph, &plan, &error)) << error;
    ASSERT_TRUE(PlanDraws(graph, plan, vyr::gpu::GL41Minimums(), -1, &capacity, &draws, &error)) << error;
    int continued = 0, secondParts = 0;
    for (const PlannedDraw& draw : draws) {
      continued += draw.slices.continues ? 1 : 0;
      secondParts += draw.slices.parts.source == 1 || draw.slices.parts.output == 1;
    }
    EXPECT_GT(continued, 0);
    EXPECT_EQ(secondParts > 0, model == PoseModel::Detector);
    // Its heads reshape tensors of 18 layers: not in parts of eight.
    if (model == PoseModel::Detector) {
      vyr::gpu::GLLimits shallow = vyr::gpu::GL41Minimums();
      shallow.arrayTextureLayers = 8;
      EXPECT_FALSE(PlanDraws(graph, plan, shallow, -1, &capacity, &draws, &error));
      EXPECT_NE(error.find("parts"), std::string::npos) << error;
    }
  }
}

}  // namespace
