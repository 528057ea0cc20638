// Reading the person-segmentation model files into the graph the runners take.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "network/gpu/network_plan.h"
#include "network/model/half_float.h"
#include "network/model/model_reader.h"
#include "network/model/tflite_tables.h"
#include "network/models/embedded_models.h"
#include "tests/support/embedded_graph.h"
#include "tests/support/tiny_tflite_model.h"

namespace {

using namespace vyr::network;
using vyr::test::BuildTinyConvModel;
using vyr::test::EmbeddedGraph;
using vyr::test::TinyConvModel;

// Shape of the tensor at this index in graph.tensors.
const Shape& ShapeOf(const Graph& graph, int tensor) { return graph.tensors[tensor].shape; }

// Loads each embedded person-segmentation file through EmbeddedGraph and checks its byte size,
// build name, input and output tensors, and the exact count of every operation kind; the cases
// differ in size, names, shapes and the operation they average with.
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
    // 136 is the sum of the counts in kinds: 43+11+1+22+11+11+10+10+14+3.
    ASSERT_EQ(graph.operations.size(), 136u);
    EXPECT_NE(graph.name.find(c.buildName), std::string::npos) << graph.name;
    EXPECT_EQ(ShapeOf(graph, graph.input), c.input);
    EXPECT_EQ(graph.tensors[graph.input].name, "input_1");
    EXPECT_EQ(ShapeOf(graph, graph.outputs[0]), c.output);
    EXPECT_EQ(graph.tensors[graph.outputs[0]].name, c.outputName);

    std::map<OpKind, int> counted;
    int stride2Depthwise = 0, kernel5Depthwise = 0;
    for (const Operation& op : graph.operations) {
      // operator[] starts a missing kind at 0, so counted gets entries only for kinds present,
      // which lets it compare equal to kinds.
      ++counted[op.kind];
      if (op.kind == OpKind::DepthwiseConv2D) {
        stride2Depthwise += op.strideH == 2;
        // inputs[1] is the filter; this counts depthwise filters whose h is 5.
        kernel5Depthwise += ShapeOf(graph, op.inputs[1]).h == 5;
      }
    }
    EXPECT_EQ(counted, kinds);
    EXPECT_EQ(stride2Depthwise, 3);
    EXPECT_EQ(kernel5Depthwise, 5);

    // All weights are the file's float16 values: 106,401 of them, finite, most not zero.
    int64_t weights = 0, zeros = 0;
    // Every tensor is scanned; tensors with no stored values add nothing to either count.
    for (const Tensor& t : graph.tensors) {
      for (float v : t.values) {
        ASSERT_TRUE(std::isfinite(v)) << t.name;
        zeros += v == 0.0f;
      }
      weights += int64_t(t.values.size());
    }
    EXPECT_EQ(weights, 106401);
    // Fewer than 1% zeros: with 106,401 weights, fewer than 1,064.
    EXPECT_LT(zeros, weights / 100);
  }
}

// Checks that the operations can run in the order listed: each input is the graph input, a
// constant, or the output of an earlier operation, and each output is written once and is never a
// constant.
TEST(NetworkModelReader, TensorsAreWrittenOnceAndReadAfterwards) {
  for (PersonModel model : {PersonModel::FullBody, PersonModel::Fast}) {
    const Graph graph = EmbeddedGraph(model);
    std::vector<bool> written(graph.tensors.size(), false);
    // The graph input counts as written before any operation runs.
    written[graph.input] = true;
    for (const Operation& op : graph.operations) {
      for (int in : op.inputs) EXPECT_TRUE(written[in] || graph.tensors[in].IsConstant()) << graph.tensors[in].name;
      EXPECT_FALSE(written[op.output] || graph.tensors[op.output].IsConstant()) << graph.tensors[op.output].name;
      written[op.output] = true;
    }
    // The final operation writes the first output, so nothing is computed after the result.
    EXPECT_EQ(graph.operations.back().output, graph.outputs[0]);
  }
}

// Checks the shapes and options of the first convolution, the transposed convolution and the
// closing Logistic, and the options of every bilinear resize, for both person models.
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
    // Stride 2 with SAME padding halves each side: 256x256 becomes 128x128, and 144x256 becomes
    // 72x128, each with 16 channels.
    EXPECT_EQ(ShapeOf(graph, first.output), (Shape{1, in.h / 2, in.w / 2, 16}));

    // Next to last, just before the Logistic: it takes the half-size 16-channel tensor and a
    // one-channel bias, with stride 2 in both directions.
    const Operation& transpose = graph.operations[graph.operations.size() - 2];
    EXPECT_EQ(transpose.kind, OpKind::TransposeConvBias);
    EXPECT_EQ(ShapeOf(graph, transpose.inputs[0]), (Shape{1, in.h / 2, in.w / 2, 16}));
    EXPECT_EQ(ShapeOf(graph, transpose.inputs[1]), (Shape{1, 2, 2, 16}));
    EXPECT_EQ(ShapeOf(graph, transpose.inputs[2]), (Shape{1, 1, 1, 1}));
    EXPECT_EQ(transpose.strideH, 2);
    EXPECT_EQ(transpose.strideW, 2);
    EXPECT_EQ(graph.operations.back().kind, OpKind::Logistic);

    // Every bilinear resize uses half-pixel centres without aligned corners, doubles height and
    // width and keeps the channels.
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

// Feeds ReadModel truncated, renamed and bit-flipped copies of the Fast model and requires each
// refusal to return false, give a message and leave graph empty.
TEST(NetworkModelReader, RefusesDamagedFilesWithoutCrashing) {
  const ModelBytes model = EmbeddedModel(PersonModel::Fast);
  const std::vector<unsigned char> whole(model.data, model.data + model.size);
  // graph and error are reused across calls, so a refusal must also clear whatever an earlier
  // successful read put into graph.
  Graph graph;
  std::string error;

  // Cuts at 0, 7, 64 and 4096 bytes and at half the file.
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
  // With the fixed seed 7, the same 300 damaged files come up on every run.
  for (int trial = 0; trial < 300; ++trial) {
    std::vector<unsigned char> damaged = whole;
    // Four single-bit flips per trial, each at a random byte and bit; a position can repeat and
    // undo an earlier flip.
    for (int flip = 0; flip < 4; ++flip) damaged[random() % damaged.size()] ^= uint8_t(1u << (random() % 8));
    // A read that succeeds is accepted whatever it produced; only refusals are checked, and the
    // filled graph must be cleared by the next refusal.
    if (ReadModel(damaged.data(), damaged.size(), graph, error)) continue;
    ++refused;
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(graph.operations.empty() && graph.tensors.empty());
  }
  // Most flips land in weights, which any value passes; the structure is a few percent.
  EXPECT_GT(refused, 0);
}

// Reads small built models: first a plain and a sparse convolution that must come through with
// their values, then a table of single defects that ReadModel must refuse with a given message.
TEST(NetworkModelReader, ReadsATinyModelAndRefusesWhatTheRunnerCannotDo) {
  {
    // A default TinyConvModel gives a single Conv2D.
    const std::vector<uint8_t> bytes = BuildTinyConvModel({});
    Graph graph;
    std::string error;
    ASSERT_TRUE(ReadModel(bytes.data(), bytes.size(), graph, error)) << error;
    ASSERT_EQ(graph.operations.size(), 1u);
    ASSERT_EQ(graph.tensors.size(), 4u);  // the float16 tensors stay behind
    const Operation& conv = graph.operations[0];
    EXPECT_EQ(conv.kind, OpKind::Conv2D);
    EXPECT_EQ(conv.padding, Padding::Valid);
    // The filter and bias come back as floats equal to the values stored in the file.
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
    // Two stored values spread over three places leave a 0 where no index points.
    EXPECT_EQ(graph.tensors[conv.inputs[1]].values, (std::vector<float>{-1.0f, 0.0f, 3.0f}));
  }

  struct Case {
    const char* what;
    TinyConvModel model;
    const char* error;
  };
  // Builds a default TinyConvModel with one change applied, so each case states only what it
  // breaks.
  const auto with = [](auto change) {
    TinyConvModel model;
    change(model);
    return model;
  };
  // Each expected error is matched as a substring of the reader's message, not as the whole text.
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
    // A refused read leaves no operations behind.
    EXPECT_TRUE(graph.operations.empty()) << c.what;
  }
}

// What the file holds is read as it is; the plan alone turns down what the passes do not
// run, naming the operation and the variant. Malformed options the reader refuses itself.
TEST(NetworkModelReader, KeepsEachVariantForThePlanToJudge) {
  namespace tf = vyr::network::tflite;
  using Model = vyr::test::TinyOperatorModel;
  // Builds a one-operation CONV_2D model with VALID padding, a 1x1x1x3 filter and a one-channel
  // bias. The caller gives the activation code, both strides, one dilation used for height and
  // width, and the output shape.
  const auto conv = [](int8_t activation, int stride, int strideW, int dilation, std::vector<int32_t> out) {
    Model m;
    m.builtinCode = int32_t(tf::BuiltinOperator::Conv2D);
    m.optionsType = uint8_t(tf::OptionsType::Conv2D);
    m.Set(tf::Conv2DOptions::kPadding, int(tf::Padding::Valid), 1).Set(tf::Conv2DOptions::kActivation, activation, 1);
    m.Set(tf::Conv2DOptions::kStrideH, stride, 4).Set(tf::Conv2DOptions::kStrideW, strideW, 4);
    m.Set(tf::Conv2DOptions::kDilationH, dilation, 4).Set(tf::Conv2DOptions::kDilationW, dilation, 4);
    m.filterShape = {1, 1, 1, 3};
    m.biasChannels = 1;
    m.outputShape = std::move(out);
    return m;
  };
  // DEPTHWISE_CONV_2D with SAME padding at stride 1 and a 3x3 filter. The multiplier option and
  // the filter's channel count are set separately so they can disagree: depthwise(2, 6) matches 3
  // input channels times 2, while depthwise(3, 6) does not, since 3 times 3 is 9.
  const auto depthwise = [](int multiplierOption, int channels) {
    Model m;
    m.builtinCode = int32_t(tf::BuiltinOperator::DepthwiseConv2D);
    m.optionsType = uint8_t(tf::OptionsType::DepthwiseConv2D);
    m.Set(tf::DepthwiseConv2DOptions::kPadding, int(tf::Padding::Same), 1);
    m.Set(tf::DepthwiseConv2DOptions::kStrideH, 1, 4).Set(tf::DepthwiseConv2DOptions::kStrideW, 1, 4);
    m.Set(tf::DepthwiseConv2DOptions::kDepthMultiplier, multiplierOption, 4);
    m.filterShape = {1, 3, 3, channels};
    m.biasChannels = channels;
    m.outputShape = {1, 4, 4, channels};
    return m;
  };
  // The custom transposed convolution gets its padding and strides from three raw int32 fields
  // copied into customOptions, not from a builtin options table.
  const auto transposed = [](int kernel, int stride, int out) {
    Model m;
    m.builtinCode = int32_t(tf::BuiltinOperator::Custom);
    m.customCode = "Convolution2DTransposeBias";
    const int32_t fields[3] = {1, stride, stride};  // SAME, stride width, stride height
    m.customOptions.resize(sizeof fields);
    std::memcpy(m.customOptions.data(), fields, sizeof fields);
    m.filterShape = {2, kernel, kernel, 3};
    m.biasChannels = 2;
    m.outputShape = {1, out, out, 2};
    return m;
  };
  // MEAN with the axes as a one-dimensional int32 constant holding axes.size() entries.
  const auto mean = [](std::vector<int32_t> axes, bool keepDims, std::vector<int32_t> out) {
    Model m;
    m.builtinCode = int32_t(tf::BuiltinOperator::Mean);
    m.optionsType = uint8_t(tf::OptionsType::Reducer);
    m.Set(tf::ReducerOptions::kKeepDims, keepDims, 1);
    m.intShape = {int32_t(axes.size())};
    m.intValues = std::move(axes);
    m.outputShape = std::move(out);
    return m;
  };
  // AVERAGE_POOL_2D with a square window and equal strides over the input, with the padding chosen
  // by the caller.
  const auto averagePool = [](int window, int stride, tf::Padding padding, std::vector<int32_t> out) {
    Model m;
    m.builtinCode = int32_t(tf::BuiltinOperator::AveragePool2D);
    m.optionsType = uint8_t(tf::OptionsType::Pool2D);
    m.Set(tf::Pool2DOptions::kPadding, int(padding), 1);
    m.Set(tf::Pool2DOptions::kFilterH, window, 4).Set(tf::Pool2DOptions::kFilterW, window, 4);
    m.Set(tf::Pool2DOptions::kStrideH, stride, 4).Set(tf::Pool2DOptions::kStrideW, stride, 4);
    m.outputShape = std::move(out);
    return m;
  };
  // RESIZE_BILINEAR to 8x8 with both corner flags set by the caller; the size comes from a
  // two-value int32 constant.
  const auto resize = [](bool alignCorners, bool halfPixelCenters) {
    Model m;
    m.builtinCode = int32_t(tf::BuiltinOperator::ResizeBilinear);
    m.optionsType = uint8_t(tf::OptionsType::ResizeBilinear);
    m.Set(tf::ResizeBilinearOptions::kAlignCorners, alignCorners, 1);
    m.Set(tf::ResizeBilinearOptions::kHalfPixelCenters, halfPixelCenters, 1);
    m.intShape = {2};
    m.intValues = {8, 8};
    m.outputShape = {1, 8, 8, 3};
    return m;
  };
  // PAD takes its amounts as an N x 2 constant: 8 values give a 4x2 table, one before/after pair
  // per dimension. 6 values give 3x2, which the reader refuses for a rank-4 input.
  const auto pad = [](std::vector<int32_t> pads, std::vector<int32_t> out) {
    Model m;
    m.builtinCode = int32_t(tf::BuiltinOperator::Pad);
    m.intShape = {int32_t(pads.size() / 2), 2};
    m.intValues = std::move(pads);
    m.outputShape = std::move(out);
    return m;
  };
  // Concatenates the input with itself along the given axis; along the channels, 3 becomes 6.
  const auto concatenation = [](int axis, std::vector<int32_t> out) {
    Model m;
    m.builtinCode = int32_t(tf::BuiltinOperator::Concatenation);
    m.optionsType = uint8_t(tf::OptionsType::Concatenation);
    m.Set(tf::ConcatenationOptions::kAxis, axis, 4);
    m.inputTwice = true;
    m.outputShape = std::move(out);
    return m;
  };
  // The input with itself, or with a constant of the shape given ([] a scalar).
  const auto elementwise = [](tf::BuiltinOperator kind, std::optional<std::vector<int32_t>> constant,
                              std::vector<int32_t> out) {
    Model m;
    m.builtinCode = int32_t(kind);
    // With no constant, the input is used as both operands. Otherwise the constant takes
    // filterShape as its shape, and an empty vector gives a scalar.
    m.inputTwice = !constant;
    m.filterShape = std::move(constant);
    m.outputShape = std::move(out);
    return m;
  };
  using Keeps = std::function<bool(const Operation&)>;
  // Makes a Keeps that checks only the fused activation the graph carries.
  const auto activation = [](FusedActivation a) { return Keeps([a](const Operation& op) { return op.activation == a; }); };
  struct Case {
    const char* what;
    Model model;
    Keeps keeps;           // what the graph must carry from the file
    std::string refusal;   // the plan's (or, with `malformed`, the reader's) reason; empty: it runs
    bool malformed = false;
  };
  // A case with an empty refusal must plan. A -1 axis is read as 3, a depth multiplier of 0 as 1,
  // and MEAN axes come back sorted, as the keeps checks show.
  const Case cases[] = {
      {"fused TANH", conv(4, 1, 1, 1, {1, 4, 4, 1}), activation(FusedActivation::Tanh),
       "'output' has fused activation TANH, which the passes do not run"},
      {"fused SIGN_BIT", conv(5, 1, 1, 1, {1, 4, 4, 1}), activation(FusedActivation::SignBit),
       "'output' has fused activation SIGN_BIT"},
      {"fused RELU_N1_TO_1", conv(2, 1, 1, 1, {1, 4, 4, 1}), activation(FusedActivation::ReluN1To1),
       "'output' has fused activation RELU_N1_TO_1"},
      {"fused RELU6", conv(3, 1, 1, 1, {1, 4, 4, 1}), activation(FusedActivation::Relu6), ""},
      {"stride 3", conv(0, 3, 3, 1, {1, 2, 2, 1}), [](const Operation& op) { return op.strideH == 3 && op.strideW == 3; },
       "'output' has stride 3x3"},
      {"unequal strides", conv(0, 1, 2, 1, {1, 4, 2, 1}), [](const Operation& op) { return op.strideW == 2; },
       "'output' has stride 1x2"},
      {"dilation", conv(0, 1, 1, 2, {1, 4, 4, 1}), [](const Operation& op) { return op.dilationH == 2; },
       "'output' has dilation 2x2"},
      {"depth multiplier 2", depthwise(2, 6), [](const Operation& op) { return op.depthMultiplier == 2; },
       "'output' has depth multiplier 2"},
      {"depth multiplier left 0", depthwise(0, 3), [](const Operation& op) { return op.depthMultiplier == 1; }, ""},
      {"depth multiplier unlike the filter", depthwise(3, 6), nullptr, "does not match depth multiplier 3", true},
      {"transposed kernel 3 at stride 2", transposed(3, 2, 8),
       [](const Operation& op) { return op.kind == OpKind::TransposeConvBias && op.strideH == 2; },
       "'output' has kernel 3x3 unlike its stride 2x2"},
      {"transposed kernel 2 at stride 2", transposed(2, 2, 8), nullptr, ""},
      {"mean over channels", mean({-1}, false, {1, 4, 4}), [](const Operation& op) { return op.axes == std::vector<int>{3}; },
       "'output' is a mean over axes 3 of 1x4x4x3"},
      {"mean over height", mean({1}, true, {1, 1, 4, 3}), [](const Operation& op) { return op.axes == std::vector<int>{1}; },
       "'output' is a mean over axes 1 of"},
      {"mean over batch, height and width", mean({2, 0, 1}, false, {3}),
       [](const Operation& op) { return op.axes == std::vector<int>{0, 1, 2}; }, ""},
      {"mean over axis 4", mean({4}, false, {1, 4, 4}), nullptr, "axis 4 is outside rank 4", true},
      {"average pool 2x2", averagePool(2, 2, tf::Padding::Valid, {1, 2, 2, 3}),
       [](const Operation& op) { return op.kind == OpKind::AveragePool2D && op.kernelH == 2 && op.strideW == 2; },
       "'output' is an average pool of 2x2 at stride 2x2 over part of its 4x4 input"},
      {"average pool 5x5 SAME at stride 1", averagePool(5, 1, tf::Padding::Same, {1, 4, 4, 3}),
       [](const Operation& op) { return op.kernelW == 5 && op.padding == Padding::Same; },
       "'output' is an average pool of 5x5 at stride 1x1"},
      {"average pool of the whole input", averagePool(4, 1, tf::Padding::Valid, {1, 1, 1, 3}), nullptr, ""},
      {"average pool past the whole input", averagePool(6, 4, tf::Padding::Same, {1, 1, 1, 3}), nullptr, ""},
      {"resize with aligned corners", resize(true, false), [](const Operation& op) { return op.alignCorners; },
       "'output' has aligned corners"},
      {"resize without half-pixel centres", resize(false, false),
       [](const Operation& op) { return !op.alignCorners && !op.halfPixelCenters; }, "'output' has no half-pixel centres"},
      {"resize aligned with half-pixel centres", resize(true, true), nullptr, "exclude each other", true},
      {"pad the channels", pad({0, 0, 0, 0, 0, 0, 1, 2}, {1, 4, 4, 6}),
       [](const Operation& op) { return op.padChannelsBefore == 1 && op.padChannelsAfter == 2; },
       "'output' pads the channels"},
      {"pad the batch", pad({1, 0, 0, 0, 0, 0, 0, 0}, {2, 4, 4, 3}),
       [](const Operation& op) { return op.padBatchBefore == 1; }, "'output' pads the batch"},
      {"pad height and width", pad({0, 0, 1, 0, 0, 2, 0, 0}, {1, 5, 6, 3}),
       [](const Operation& op) { return op.padTop == 1 && op.padRight == 2; },
       "a padding as the graph's output does not run"},  // only inside the window that reads it
      {"pad past the largest extent", pad({0, 0, 0, 0x7fffffff, 0, 0, 0, 0}, {1, 4, 4, 3}), nullptr,
       "larger than a tensor's may be", true},
      {"pad of three pairs", pad({0, 0, 0, 0, 0, 0}, {1, 4, 4, 3}), nullptr, "two values for each of 4", true},
      {"concatenate the batch", concatenation(0, {2, 4, 4, 3}), [](const Operation& op) { return op.axis == 0; },
       "'output' concatenates along the batch"},
      {"concatenate the channels", concatenation(-1, {1, 4, 4, 6}), [](const Operation& op) { return op.axis == 3; }, ""},
      {"add a broadcast constant", elementwise(tf::BuiltinOperator::Add, std::vector<int32_t>{1}, {1, 4, 4, 3}),
       [](const Operation& op) { return op.inputs.size() == 2; }, "'output' broadcasts 1x4x4x3 with 1x1x1x1"},
      {"multiply by a constant vector", elementwise(tf::BuiltinOperator::Mul, std::vector<int32_t>{3}, {1, 4, 4, 3}), nullptr,
       "'output' has a constant operand"},
      {"add a scalar", elementwise(tf::BuiltinOperator::Add, std::vector<int32_t>{}, {1, 4, 4, 3}),
       nullptr, "'output' broadcasts 1x4x4x3 with 1x1x1x1"},
      {"add to itself", elementwise(tf::BuiltinOperator::Add, std::nullopt, {1, 4, 4, 3}), nullptr, ""},
      {"add what does not broadcast", elementwise(tf::BuiltinOperator::Add, std::vector<int32_t>{2}, {1, 4, 4, 3}), nullptr,
       "do not broadcast", true},
      {"concatenate a constant",
       [&] {
         // Replaces the second copy of the input with a 1x4x4x2 constant, so 3 input channels plus
         // 2 give the 5 in the output shape.
         Model m = concatenation(3, {1, 4, 4, 5});
         m.inputTwice = false;
         m.filterShape = std::vector<int32_t>{1, 4, 4, 2};
         return m;
       }(),
       [](const Operation& op) { return op.inputs.size() == 2 && op.axis == 3; }, "'output' has a constant operand"},
      {"concatenate along axis 4", concatenation(4, {1, 4, 4, 6}), nullptr, "axis 4 is outside rank 4", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<uint8_t> bytes = vyr::test::BuildTinyOperatorModel(c.model);
    Graph graph;
    std::string error;
    // Malformed cases stop at the reader; the plan is never asked.
    if (c.malformed) {
      EXPECT_FALSE(ReadModel(bytes.data(), bytes.size(), graph, error));
      EXPECT_NE(error.find(c.refusal), std::string::npos) << error;
      continue;
    }
    ASSERT_TRUE(ReadModel(bytes.data(), bytes.size(), graph, error)) << error;
    ASSERT_EQ(graph.operations.size(), 1u);
    // A null keeps means only the single operation's presence is checked.
    if (c.keeps) {
      EXPECT_TRUE(c.keeps(graph.operations[0]));
    }
    Plan plan;
    // Cleared so that a refusal is looked for in the plan's own message, not in anything left by
    // ReadModel.
    error.clear();
    // PlanGraph must succeed exactly when the case expects no refusal.
    EXPECT_EQ(PlanGraph(graph, &plan, &error), c.refusal.empty()) << error;
    if (!c.refusal.empty()) {
      EXPECT_NE(error.find(c.refusal), std::string::npos) << error;
    }
  }
}

// Every operation's result is read by a later one or is an output: nothing is computed for nothing.
void ExpectNoDeadOperations(const Graph& graph) {
  // Marks every tensor an operation reads and every graph output, then requires each operation's
  // output to be marked.
  std::vector<bool> read(graph.tensors.size(), false);
  for (const Operation& op : graph.operations) {
    for (int in : op.inputs) read[size_t(in)] = true;
  }
  for (int out : graph.outputs) read[size_t(out)] = true;
  for (const Operation& op : graph.operations) EXPECT_TRUE(read[size_t(op.output)]) << graph.tensors[op.output].name;
}

// Loads the three embedded pose models and checks their sizes, inputs, outputs in order, that no
// operation is dead, the operation kinds each uses, and the share of their weights that are zero.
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
  // The lite and full landmark models share these five outputs in this order.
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
        // The window area times the stride area must be 16, as a 2x2 window at stride 2x2 gives.
        EXPECT_EQ(op.kernelH * op.kernelW * op.strideH * op.strideW, 16);
      }
    }
    EXPECT_GT(counted[OpKind::Pad], 0);
    EXPECT_GT(fused, 0);
    // The detector and the landmark models differ in these counts; Logistic appears once in each
    // landmark model and never in the detector.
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
      // More than a quarter of the detector's weights must be zero.
      EXPECT_GT(zeros, weights / 4);
    } else {
      EXPECT_LT(zeros, weights / 100);
    }
  }
}

// Passing output names keeps those outputs and drops the operations and tensors that only the
// other outputs need.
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
  // Asking for an output the model lacks refuses the whole read, names the missing output and
  // leaves graph empty.
  EXPECT_FALSE(ReadModel(bytes.data, bytes.size, graph, error, {"Identity", "heatmap"}));
  EXPECT_NE(error.find("no output 'heatmap'"), std::string::npos) << error;
  EXPECT_TRUE(graph.operations.empty());
}

// HalfToFloat must give each listed value exactly, including the subnormals and both infinities.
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
  // EXPECT_EQ would accept either zero, so the sign of this result is checked on its own.
  EXPECT_TRUE(std::signbit(HalfToFloat(0x8000)));
  // NaN never compares equal, so it is checked with isnan.
  EXPECT_TRUE(std::isnan(HalfToFloat(0x7E00)));
}

}  // namespace
