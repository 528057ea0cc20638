// Reading the person-segmentation model files into the graph the runners take.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "network/gpu/network_plan.h"
#include "network/model/half_float.h"
#include "network/model/model_reader.h"
#include "network/models/embedded_models.h"
#include "tests/support/embedded_graph.h"
#include "tests/support/tiny_tflite_model.h"

namespace {

using namespace vyr::network;
using vyr::test::BuildTinyConvModel;
using vyr::test::EmbeddedGraph;
using vyr::test::TinyConvModel;

const Shape& ShapeOf(const Graph& graph, int tensor) { return graph.tensors[tensor].shape; }

TEST(NetworkModelReader, ReadsBothModelFiles) {
  struct Case {
    PersonModel model;
    size_t bytes;
    Shape input, output;
    const char* outputName;
    const char* buildName;
    OpKind average;  // how the file averages over height and width
  };
  const Case cases[] = {
      {PersonModel::FullBody, 249024, {1, 256, 256, 3}, {1, 256, 256, 1}, "activation_10",
       "selfiesegmentation_mlkit-256x256-2021_01_19-v1215", OpKind::AveragePool2D},
      {PersonModel::Fast, 249792, {1, 144, 256, 3}, {1, 144, 256, 1}, "segment_back", "meet_1655", OpKind::Mean},
  };
  for (const Case& c : cases) {
    // Both files have the same structure: the counts of every kind, after DEQUANTIZE folded away.
    const std::map<OpKind, int> kinds = {
        {OpKind::Conv2D, 43}, {OpKind::DepthwiseConv2D, 11}, {OpKind::TransposeConvBias, 1},
        {OpKind::Relu, 22},   {OpKind::HardSwish, 11},       {OpKind::Logistic, 11},
        {c.average, 10},      {OpKind::Mul, 10},             {OpKind::Add, 14},
        {OpKind::ResizeBilinear, 3},
    };
    SCOPED_TRACE(c.outputName);
    EXPECT_EQ(EmbeddedModel(c.model).size, c.bytes);
    const Graph graph = EmbeddedGraph(c.model);
    ASSERT_EQ(graph.operations.size(), 136u);
    EXPECT_NE(graph.name.find(c.buildName), std::string::npos) << graph.name;
    EXPECT_EQ(ShapeOf(graph, graph.input), c.input);
    EXPECT_EQ(graph.tensors[graph.input].name, "input_1");
    EXPECT_EQ(ShapeOf(graph, graph.outputs[0]), c.output);
    EXPECT_EQ(graph.tensors[graph.outputs[0]].name, c.outputName);

    std::map<OpKind, int> counted;
    int stride2Depthwise = 0, kernel5Depthwise = 0;
    for (const Operation& op : graph.operations) {
      ++counted[op.kind];
      if (op.kind == OpKind::DepthwiseConv2D) {
        stride2Depthwise += op.strideH == 2;
        kernel5Depthwise += ShapeOf(graph, op.inputs[1]).h == 5;
      }
    }
    EXPECT_EQ(counted, kinds);
    EXPECT_EQ(stride2Depthwise, 3);
    EXPECT_EQ(kernel5Depthwise, 5);

    // All weights are the file's float16 values: 106,401 of them, finite, most not zero.
    int64_t weights = 0, zeros = 0;
    for (const Tensor& t : graph.tensors) {
      for (float v : t.values) {
        ASSERT_TRUE(std::isfinite(v)) << t.name;
        zeros += v == 0.0f;
      }
      weights += int64_t(t.values.size());
    }
    EXPECT_EQ(weights, 106401);
    EXPECT_LT(zeros, weights / 100);
  }
}

TEST(NetworkModelReader, TensorsAreWrittenOnceAndReadAfterwards) {
  for (PersonModel model : {PersonModel::FullBody, PersonModel::Fast}) {
    const Graph graph = EmbeddedGraph(model);
    std::vector<bool> written(graph.tensors.size(), false);
    written[graph.input] = true;
    for (const Operation& op : graph.operations) {
      for (int in : op.inputs) EXPECT_TRUE(written[in] || graph.tensors[in].IsConstant()) << graph.tensors[in].name;
      EXPECT_FALSE(written[op.output] || graph.tensors[op.output].IsConstant()) << graph.tensors[op.output].name;
      written[op.output] = true;
    }
    EXPECT_EQ(graph.operations.back().output, graph.outputs[0]);
  }
}

TEST(NetworkModelReader, EndsAndBeginsWithTheDocumentedLayers) {
  for (PersonModel model : {PersonModel::FullBody, PersonModel::Fast}) {
    const Graph graph = EmbeddedGraph(model);
    const Shape in = ShapeOf(graph, graph.input);

    const Operation& first = graph.operations.front();
    EXPECT_EQ(first.kind, OpKind::Conv2D);
    EXPECT_EQ(first.inputs[0], graph.input);
    EXPECT_EQ(ShapeOf(graph, first.inputs[1]), (Shape{16, 3, 3, 3}));
    EXPECT_EQ(ShapeOf(graph, first.inputs[2]), (Shape{1, 1, 1, 16}));
    EXPECT_EQ(first.strideH, 2);
    EXPECT_EQ(first.padding, Padding::Same);
    EXPECT_EQ(ShapeOf(graph, first.output), (Shape{1, in.h / 2, in.w / 2, 16}));

    const Operation& transpose = graph.operations[graph.operations.size() - 2];
    EXPECT_EQ(transpose.kind, OpKind::TransposeConvBias);
    EXPECT_EQ(ShapeOf(graph, transpose.inputs[0]), (Shape{1, in.h / 2, in.w / 2, 16}));
    EXPECT_EQ(ShapeOf(graph, transpose.inputs[1]), (Shape{1, 2, 2, 16}));
    EXPECT_EQ(ShapeOf(graph, transpose.inputs[2]), (Shape{1, 1, 1, 1}));
    EXPECT_EQ(transpose.strideH, 2);
    EXPECT_EQ(transpose.strideW, 2);
    EXPECT_EQ(graph.operations.back().kind, OpKind::Logistic);

    for (const Operation& op : graph.operations) {
      if (op.kind == OpKind::ResizeBilinear) {
        EXPECT_TRUE(op.halfPixelCenters);
        EXPECT_FALSE(op.alignCorners);
        const Shape from = ShapeOf(graph, op.inputs[0]);
        EXPECT_EQ(ShapeOf(graph, op.output), (Shape{1, from.h * 2, from.w * 2, from.c}));
      }
    }
  }
}

TEST(NetworkModelReader, RefusesDamagedFilesWithoutCrashing) {
  const ModelBytes model = EmbeddedModel(PersonModel::Fast);
  const std::vector<unsigned char> whole(model.data, model.data + model.size);
  Graph graph;
  std::string error;

  for (size_t size : {size_t(0), size_t(7), size_t(64), size_t(4096), whole.size() / 2}) {
    std::vector<unsigned char> cut(whole.begin(), whole.begin() + long(size));
    EXPECT_FALSE(ReadModel(cut.data(), cut.size(), graph, error)) << size;
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(graph.operations.empty() && graph.tensors.empty());
  }

  std::vector<unsigned char> renamed = whole;
  renamed[4] = 'X';  // the file identifier
  EXPECT_FALSE(ReadModel(renamed.data(), renamed.size(), graph, error));

  // Bytes flipped anywhere: read or refused, never a crash (the sanitizer build watches
  // the reads); a refusal leaves the graph empty and says why.
  std::mt19937 random(7);
  int refused = 0;
  for (int trial = 0; trial < 300; ++trial) {
    std::vector<unsigned char> damaged = whole;
    for (int flip = 0; flip < 4; ++flip) damaged[random() % damaged.size()] ^= uint8_t(1u << (random() % 8));
    if (ReadModel(damaged.data(), damaged.size(), graph, error)) continue;
    ++refused;
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(graph.operations.empty() && graph.tensors.empty());
  }
  // Most flips land in weights, which any value passes; the structure is a few percent.
  EXPECT_GT(refused, 0);
}

TEST(NetworkModelReader, ReadsATinyModelAndRefusesWhatTheRunnerCannotDo) {
  {
    const std::vector<uint8_t> bytes = BuildTinyConvModel({});
    Graph graph;
    std::string error;
    ASSERT_TRUE(ReadModel(bytes.data(), bytes.size(), graph, error)) << error;
    ASSERT_EQ(graph.operations.size(), 1u);
    ASSERT_EQ(graph.tensors.size(), 4u);  // the float16 tensors stay behind
    const Operation& conv = graph.operations[0];
    EXPECT_EQ(conv.kind, OpKind::Conv2D);
    EXPECT_EQ(conv.padding, Padding::Valid);
    EXPECT_EQ(graph.tensors[conv.inputs[1]].values, (std::vector<float>{0.5f, -2.0f, 0.25f}));
    EXPECT_EQ(graph.tensors[conv.inputs[2]].values, (std::vector<float>{1.5f}));
    EXPECT_EQ(ShapeOf(graph, conv.inputs[2]), (Shape{1, 1, 1, 1}));
    EXPECT_EQ(conv.output, graph.outputs[0]);
    EXPECT_EQ(conv.activation, FusedActivation::None);
  }
  {
    // Fused activations the graph carries; sparse weights densified before DEQUANTIZE.
    TinyConvModel model;
    model.activation = 3;  // RELU6
    model.sparseFilter = true;
    const std::vector<uint8_t> bytes = BuildTinyConvModel(model);
    Graph graph;
    std::string error;
    ASSERT_TRUE(ReadModel(bytes.data(), bytes.size(), graph, error)) << error;
    ASSERT_EQ(graph.operations.size(), 1u);
    const Operation& conv = graph.operations[0];
    EXPECT_EQ(conv.activation, FusedActivation::Relu6);
    EXPECT_EQ(graph.tensors[conv.inputs[1]].values, (std::vector<float>{-1.0f, 0.0f, 3.0f}));
  }

  struct Case {
    const char* what;
    TinyConvModel model;
    const char* error;
  };
  const auto with = [](auto change) {
    TinyConvModel model;
    change(model);
    return model;
  };
  const Case cases[] = {
      {"no such activation", with([](auto& m) { m.activation = 6; }), "unknown fused activation 6"},
      {"stride 0", with([](auto& m) { m.strideW = 0; }), "stride 1x0 is not positive"},
      {"FULLY_CONNECTED", with([](auto& m) { m.builtinCode = 9; }), "(builtin 9): operator not supported"},
      {"sparse index past the row", with([](auto& m) { m.sparseFilter = true; m.sparseIndices = {0, 3}; }),
       "index out of range"},
      {"more indices than values", with([](auto& m) { m.sparseFilter = true; m.sparseIndices = {0, 1, 2}; }),
       "holds 2 values for 3 places"},
      {"other custom", with([](auto& m) { m.builtinCode = 32; m.customCode = "Other"; }), "custom Other"},
      {"wrong output", with([](auto& m) { m.outputShape = {1, 4, 4, 2}; }), "expected [1, 4, 4, 1]"},
      {"short filter", with([](auto& m) { m.shortFloat32Filter = true; }), "wrong data size"},
      {"cycle", with([](auto& m) { m.readsItsOutput = true; }), "read before it is written"},
      {"options tag", with([](auto& m) { m.optionsType = 5; }), "missing CONV_2D options"},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> bytes = BuildTinyConvModel(c.model);
    Graph graph;
    std::string error;
    EXPECT_FALSE(ReadModel(bytes.data(), bytes.size(), graph, error)) << c.what;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
    EXPECT_TRUE(graph.operations.empty()) << c.what;
  }
}

// What the file holds is read as it is; the plan alone refuses what the passes cannot run.
TEST(NetworkModelReader, ReadsWhatThePlanThenRefusesWithItsReason) {
  struct Case {
    const char* what;
    TinyConvModel model;
    const char* error;
  };
  const auto with = [](auto change) {
    TinyConvModel model;
    change(model);
    return model;
  };
  const Case cases[] = {
      {"stride 3", with([](auto& m) { m.strideW = m.strideH = 3; m.outputShape = {1, 2, 2, 1}; }), "stride 3x3"},
      {"unequal strides", with([](auto& m) { m.strideW = 2; m.outputShape = {1, 4, 2, 1}; }), "stride 1x2"},
      {"dilation", with([](auto& m) { m.dilation = 2; }), "'output' has dilation 2x2"},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> bytes = BuildTinyConvModel(c.model);
    Graph graph;
    std::string error;
    ASSERT_TRUE(ReadModel(bytes.data(), bytes.size(), graph, error)) << c.what << ": " << error;
    ASSERT_EQ(graph.operations.size(), 1u) << c.what;
    EXPECT_EQ(graph.operations[0].strideH, c.model.strideH) << c.what;
    EXPECT_EQ(graph.operations[0].strideW, c.model.strideW) << c.what;
    EXPECT_EQ(graph.operations[0].dilationH, c.model.dilation) << c.what;
    Plan plan;
    EXPECT_FALSE(PlanGraph(graph, &plan, &error)) << c.what;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
  }
}

// Every operation's result is read by a later one or is an output: nothing is computed for nothing.
void ExpectNoDeadOperations(const Graph& graph) {
  std::vector<bool> read(graph.tensors.size(), false);
  for (const Operation& op : graph.operations) {
    for (int in : op.inputs) read[size_t(in)] = true;
  }
  for (int out : graph.outputs) read[size_t(out)] = true;
  for (const Operation& op : graph.operations) EXPECT_TRUE(read[size_t(op.output)]) << graph.tensors[op.output].name;
}

TEST(NetworkModelReader, ReadsThePoseModels) {
  struct Output {
    const char* name;
    Shape shape;
  };
  struct Case {
    PoseModel model;
    size_t bytes;
    Shape input;
    std::vector<Output> outputs;
  };
  const std::vector<Output> landmarkOutputs = {{"Identity", {1, 1, 1, 195}},
                                               {"Identity_1", {1, 1, 1, 1}},
                                               {"Identity_2", {1, 256, 256, 1}},
                                               {"Identity_3", {1, 64, 64, 39}},
                                               {"Identity_4", {1, 1, 1, 117}}};
  const Case cases[] = {
      {PoseModel::Detector, 2962288, {1, 224, 224, 3}, {{"Identity", {1, 1, 2254, 12}}, {"Identity_1", {1, 1, 2254, 1}}}},
      {PoseModel::LandmarkLite, 2819824, {1, 256, 256, 3}, landmarkOutputs},
      {PoseModel::LandmarkFull, 6440512, {1, 256, 256, 3}, landmarkOutputs},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.model));
    EXPECT_EQ(EmbeddedModel(c.model).size, c.bytes);
    const Graph graph = EmbeddedGraph(c.model);
    EXPECT_EQ(ShapeOf(graph, graph.input), c.input);
    ASSERT_EQ(graph.outputs.size(), c.outputs.size());
    for (size_t i = 0; i < c.outputs.size(); ++i) {
      EXPECT_EQ(graph.tensors[graph.outputs[i]].name, c.outputs[i].name);
      EXPECT_EQ(ShapeOf(graph, graph.outputs[i]), c.outputs[i].shape) << c.outputs[i].name;
    }
    ExpectNoDeadOperations(graph);

    std::map<OpKind, int> counted;
    int fused = 0;
    for (const Operation& op : graph.operations) {
      ++counted[op.kind];
      fused += op.activation != FusedActivation::None;
      // Padding comes only before a stride-2 VALID filter, by one or two pixels all round.
      if (op.kind == OpKind::Pad) {
        EXPECT_TRUE(op.padTop == op.padBottom && op.padTop == op.padLeft && op.padTop == op.padRight);
        EXPECT_TRUE(op.padTop == 1 || op.padTop == 2);
      }
      if (op.kind == OpKind::MaxPool2D) {
        EXPECT_EQ(op.kernelH * op.kernelW * op.strideH * op.strideW, 16);
      }
    }
    EXPECT_GT(counted[OpKind::Pad], 0);
    EXPECT_GT(fused, 0);
    const bool detector = c.model == PoseModel::Detector;
    EXPECT_EQ(counted[OpKind::DepthToSpace], detector ? 3 : 0);
    EXPECT_EQ(counted[OpKind::Concatenation], detector ? 2 : 0);
    EXPECT_EQ(counted[OpKind::Reshape], detector ? 6 : 3);
    EXPECT_EQ(counted[OpKind::MaxPool2D], detector ? 0 : 2);
    EXPECT_EQ(counted[OpKind::Logistic], detector ? 0 : 1);

    int64_t weights = 0, zeros = 0;
    for (const Tensor& t : graph.tensors) {
      for (float v : t.values) {
        ASSERT_TRUE(std::isfinite(v)) << t.name;
        zeros += v == 0.0f;
      }
      weights += int64_t(t.values.size());
    }
    // The detector's sparse weights come back with their zeros; the landmark models are dense.
    if (detector) {
      EXPECT_GT(zeros, weights / 4);
    } else {
      EXPECT_LT(zeros, weights / 100);
    }
  }
}

TEST(NetworkModelReader, TakesOnlyWhatTheKeptOutputsNeed) {
  const Graph whole = EmbeddedGraph(PoseModel::LandmarkLite);
  const Graph kept = EmbeddedGraph(PoseModel::LandmarkLite, {"Identity_2", "Identity", "Identity_1"});
  ASSERT_EQ(kept.outputs.size(), 3u);
  // In the model's order, whatever order they were asked in.
  EXPECT_EQ(kept.tensors[kept.outputs[0]].name, "Identity");
  EXPECT_EQ(kept.tensors[kept.outputs[1]].name, "Identity_1");
  EXPECT_EQ(kept.tensors[kept.outputs[2]].name, "Identity_2");
  ExpectNoDeadOperations(kept);
  // The heatmaps and world coordinates go, with the convolutions only they read.
  EXPECT_EQ(kept.operations.size() + 3, whole.operations.size());
  EXPECT_LT(kept.tensors.size(), whole.tensors.size());

  const ModelBytes bytes = EmbeddedModel(PoseModel::LandmarkLite);
  Graph graph;
  std::string error;
  EXPECT_FALSE(ReadModel(bytes.data, bytes.size, graph, error, {"Identity", "heatmap"}));
  EXPECT_NE(error.find("no output 'heatmap'"), std::string::npos) << error;
  EXPECT_TRUE(graph.operations.empty());
}

TEST(NetworkHalfFloat, ConvertsEveryClassOfValue) {
  struct Case {
    uint16_t half;
    float value;
  };
  const Case cases[] = {
      {0x0000, 0.0f},          {0x3C00, 1.0f},         {0xC000, -2.0f},
      {0x3555, 0.333251953125f}, {0x7BFF, 65504.0f},   {0x0400, 6.103515625e-05f},  // smallest normal
      {0x0001, 5.9604644775390625e-08f},  {0x03FF, 6.09755516052246e-05f},        // subnormals
      {0x7C00, INFINITY},      {0xFC00, -INFINITY},
  };
  for (const Case& c : cases) EXPECT_EQ(HalfToFloat(c.half), c.value) << std::hex << c.half;
  EXPECT_TRUE(std::signbit(HalfToFloat(0x8000)));
  EXPECT_TRUE(std::isnan(HalfToFloat(0x7E00)));
}

}  // namespace
