// The CPU reference of the network operators against small cases computed by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

#include "tests/support/network_reference.h"

namespace {

using namespace vyr::test::reference;
using vyr::network::OpKind;

Tensor Make(const Shape& shape, std::vector<float> values) {
  Tensor t;
  t.shape = shape;
  t.values = std::move(values);
  EXPECT_EQ(int64_t(t.values.size()), shape.Count());
  return t;
}

// 4x4, one channel, 1 to 16 row by row: a sum names the pixels it covers.
Tensor Ramp4x4() {
  std::vector<float> v(16);
  for (int i = 0; i < 16; ++i) v[i] = float(i + 1);
  return Make({1, 4, 4, 1}, v);
}

void ExpectTensor(const Tensor& actual, const Shape& shape, const std::vector<float>& values, const char* what) {
  ASSERT_EQ(actual.shape, shape) << what;
  ASSERT_EQ(actual.values.size(), values.size()) << what;
  // Sums of a few float products of small integers and halves: exact but for rounding.
  for (size_t i = 0; i < values.size(); ++i) EXPECT_NEAR(actual.values[i], values[i], 1e-5f) << what << " at " << i;
}

TEST(NetworkReferencePadding, SameSplitsThePadWithTheOddPixelAtTheEnd) {
  struct Case {
    Padding padding;
    int in, out, kernel, stride, before;
  };
  const Case cases[] = {
      {Padding::Same, 4, 2, 3, 2, 0},  // pads 1: all of it after the last pixel
      {Padding::Same, 5, 3, 3, 2, 1},  // pads 2: one each side
      {Padding::Same, 4, 4, 3, 1, 1},
      {Padding::Same, 4, 4, 5, 1, 2},
      {Padding::Same, 8, 4, 5, 2, 1},  // pads 3: one before, two after
      {Padding::Same, 4, 2, 1, 2, 0},  // a 1x1 kernel needs none
      {Padding::Valid, 5, 2, 3, 2, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PaddingBefore(c.padding, c.in, c.out, c.kernel, c.stride), c.before)
        << "in " << c.in << " kernel " << c.kernel << " stride " << c.stride;
  }
}

TEST(NetworkReferenceConvolution, MatchesHandComputedCases) {
  // Filter channel 1 picks only its top right tap: it shows where the window starts.
  const Tensor sumAndCorner = Make({2, 3, 3, 1}, {1, 1, 1, 1, 1, 1, 1, 1, 1,  //
                                                  0, 0, 1, 0, 0, 0, 0, 0, 0});
  const Tensor bias2 = Make({1, 1, 1, 2}, {0.5f, 0.5f});
  struct Case {
    const char* what;
    Tensor x, filter, bias;
    Window window;
    Shape out;
    std::vector<float> values;
  };
  const Case cases[] = {
      // SAME, stride 2 on 4: the one padded row and column are after the picture, so the
      // first window covers rows and columns 0 to 2.
      {"3x3 same stride 2", Ramp4x4(), sumAndCorner, bias2, {2, 2, Padding::Same}, {1, 2, 2, 2},
       {54.5f, 3.5f, 45.5f, 0.5f, 72.5f, 11.5f, 54.5f, 0.5f}},
      // SAME, stride 1: one padded row and column on each side.
      {"3x3 same stride 1", Ramp4x4(), sumAndCorner, bias2, {1, 1, Padding::Same}, {1, 4, 4, 2},
       {14.5f, 0.5f, 24.5f, 0.5f, 30.5f, 0.5f, 22.5f, 0.5f,  //
        33.5f, 2.5f, 54.5f, 3.5f, 63.5f, 4.5f, 45.5f, 0.5f,  //
        57.5f, 6.5f, 90.5f, 7.5f, 99.5f, 8.5f, 69.5f, 0.5f,  //
        46.5f, 10.5f, 72.5f, 11.5f, 78.5f, 12.5f, 54.5f, 0.5f}},
      {"3x3 valid stride 1", Ramp4x4(), sumAndCorner, bias2, {1, 1, Padding::Valid}, {1, 2, 2, 2},
       {54.5f, 3.5f, 63.5f, 4.5f, 90.5f, 7.5f, 99.5f, 8.5f}},
      // Pointwise: three channels in, two out.
      {"1x1 three to two", Make({1, 1, 2, 3}, {1, 2, 3, 4, 5, 6}), Make({2, 1, 1, 3}, {1, 0, -1, 0.5f, 0.5f, 0.5f}),
       Make({1, 1, 1, 2}, {0, 1}), {1, 1, Padding::Valid}, {1, 1, 2, 2}, {-2, 4, -2, 8.5f}},
      // Dilated 2: the 2x2 filter's taps two pixels apart span 3x3, the corners of each window.
      {"2x2 dilated 2 valid", Ramp4x4(), Make({1, 2, 2, 1}, {1, 1, 1, 1}), Make({1, 1, 1, 1}, {0.5f}),
       {1, 1, Padding::Valid, 2, 2}, {1, 2, 2, 1}, {24.5f, 28.5f, 40.5f, 44.5f}},
      // SAME pads the span's excess, one before: the first window's taps are rows and columns -1 and 1.
      {"2x2 dilated 2 same", Ramp4x4(), Make({1, 2, 2, 1}, {1, 1, 1, 1}), Make({1, 1, 1, 1}, {0}),
       {1, 1, Padding::Same, 2, 2}, {1, 4, 4, 1},
       {6, 7 + 5, 8 + 6, 7, 10 + 2, 11 + 9 + 3 + 1, 12 + 10 + 4 + 2, 11 + 3, 14 + 6, 15 + 13 + 7 + 5,
        16 + 14 + 8 + 6, 15 + 7, 10, 11 + 9, 12 + 10, 11}},
  };
  for (const Case& c : cases) ExpectTensor(Conv2D(c.x, c.filter, c.bias, c.window), c.out, c.values, c.what);
}

TEST(NetworkReferenceDepthwise, FiltersEachChannelByItself) {
  // Channel 0 is the ramp, channel 1 its negative; the filter sums channel 0 and doubles
  // the centre of channel 1.
  std::vector<float> twoChannels;
  for (float v : Ramp4x4().values) twoChannels.insert(twoChannels.end(), {v, -v});
  const Tensor x = Make({1, 4, 4, 2}, twoChannels);
  std::vector<float> filter(18, 0.0f);
  for (int tap = 0; tap < 9; ++tap) filter[size_t(tap) * 2] = 1.0f;
  filter[4 * 2 + 1] = 2.0f;
  const Tensor bias = Make({1, 1, 1, 2}, {0, 1});
  ExpectTensor(DepthwiseConv2D(x, Make({1, 3, 3, 2}, filter), bias, 2, 2, Padding::Same), {1, 2, 2, 2},
               {54, -11, 45, -15, 72, -27, 54, -31}, "3x3 same stride 2");
  ExpectTensor(DepthwiseConv2D(x, Make({1, 3, 3, 2}, filter), bias, 1, 1, Padding::Valid), {1, 2, 2, 2},
               {54, -11, 63, -13, 90, -19, 99, -21}, "3x3 valid stride 1");
  // 5x5 on 3x3 under SAME: the centre output sees every pixel.
  const Tensor ones = Make({1, 5, 5, 1}, std::vector<float>(25, 1.0f));
  const Tensor small = Make({1, 3, 3, 1}, {1, 2, 3, 4, 5, 6, 7, 8, 9});
  ExpectTensor(DepthwiseConv2D(small, ones, Make({1, 1, 1, 1}, {0}), 1, 1, Padding::Same), {1, 3, 3, 1},
               {45, 45, 45, 45, 45, 45, 45, 45, 45}, "5x5 same on 3x3");
  // A depth multiplier of 2: output channels 0 and 1 read input channel 0, 2 and 3 channel 1.
  ExpectTensor(DepthwiseConv2D(Make({1, 1, 2, 2}, {1, 2, 3, 4}), Make({1, 1, 1, 4}, {1, 10, 100, 1000}),
                               Make({1, 1, 1, 4}, {0, 0, 0, 0.5f}), Window{}),
               {1, 1, 2, 4}, {1, 10, 200, 2000.5f, 3, 30, 400, 4000.5f}, "depth multiplier 2");
}

TEST(NetworkReferenceTransposeConvolution, ScattersEachPixelOverItsKernel) {
  // The models' case: kernel 2x2, stride 2, SAME: each input pixel writes its own 2x2 block.
  const Tensor x = Make({1, 1, 2, 2}, {1, 2, 3, 4});
  const Tensor filter = Make({1, 2, 2, 2}, {1, 0, 0, 1, 1, 1, -1, 0.5f});
  ExpectTensor(TransposeConvBias(x, filter, Make({1, 1, 1, 1}, {0.25f}), 2, 2, Padding::Same), {1, 2, 4, 1},
               {1.25f, 2.25f, 3.25f, 4.25f, 3.25f, 0.25f, 7.25f, -0.75f}, "2x2 stride 2");
  // A kernel wider than the stride overlaps its neighbour; SAME crops the end.
  const Tensor row = Make({1, 1, 2, 1}, {1, 2});
  const Tensor wide = Make({1, 1, 3, 1}, {1, 10, 100});
  const Tensor zero = Make({1, 1, 1, 1}, {0});
  ExpectTensor(TransposeConvBias(row, wide, zero, 1, 2, Padding::Valid), {1, 1, 5, 1}, {1, 10, 102, 20, 200},
               "1x3 stride 2 valid");
  ExpectTensor(TransposeConvBias(row, wide, zero, 1, 2, Padding::Same), {1, 1, 4, 1}, {1, 10, 102, 20},
               "1x3 stride 2 same");
}

TEST(NetworkReferenceActivations, MatchTheirDefinitions) {
  const Tensor x = Make({1, 1, 7, 1}, {-4, -3, -1.5f, 0, 1, 3, 4});
  ExpectTensor(Relu(x), x.shape, {0, 0, 0, 0, 1, 3, 4}, "relu");
  ExpectTensor(HardSwish(x), x.shape, {0, 0, -0.375f, 0, 4.0f / 6.0f, 3, 4}, "hard-swish");
  const float ln3 = std::log(3.0f);
  ExpectTensor(Logistic(Make({1, 1, 3, 1}, {0, ln3, -ln3})), {1, 1, 3, 1}, {0.5f, 0.75f, 0.25f}, "logistic");
}

TEST(NetworkReferenceElementwise, BroadcastsAChannelVectorFromEitherSide) {
  const Tensor a = Make({1, 2, 2, 2}, {1, 2, 3, 4, 5, 6, 7, 8});
  const Tensor gate = Make({1, 1, 1, 2}, {10, -1});
  const std::vector<float> product = {10, -2, 30, -4, 50, -6, 70, -8};
  ExpectTensor(Mul(a, gate), a.shape, product, "mul, vector second");
  ExpectTensor(Mul(gate, a), a.shape, product, "mul, vector first");
  ExpectTensor(Add(a, gate), a.shape, {11, 1, 13, 3, 15, 5, 17, 7}, "add, vector");
  ExpectTensor(Add(a, a), a.shape, {2, 4, 6, 8, 10, 12, 14, 16}, "add, same shape");
  ExpectTensor(Mul(a, a), a.shape, {1, 4, 9, 16, 25, 36, 49, 64}, "mul, same shape");
  ExpectTensor(Add(a, Make({1, 2, 1, 1}, {10, 20})), a.shape, {11, 12, 13, 14, 25, 26, 27, 28}, "add, one per row");
  EXPECT_THROW(Add(a, Make({1, 1, 1, 3}, {1, 2, 3})), std::invalid_argument);
  const Tensor grid = Make({1, 2, 3, 2}, {1, 2, 2, 2, 3, 2, 4, 2, 5, 2, 6, 2});
  ExpectTensor(Mean(grid, {1, 2}), {1, 1, 1, 2}, {3.5f, 2}, "mean over height and width");
  ExpectTensor(Mean(grid, {1}), {1, 1, 3, 2}, {2.5f, 2, 3.5f, 2, 4.5f, 2}, "mean over height");
  ExpectTensor(Mean(grid, {3}), {1, 2, 3, 1}, {1.5f, 2, 2.5f, 3, 3.5f, 4}, "mean over channels");
  ExpectTensor(Mean(grid, {0, 1, 2, 3}), {1, 1, 1, 1}, {2.75f}, "mean of all");
}

TEST(NetworkReferenceResize, SamplesAtHalfPixelCentresClampedAtTheEdges) {
  const Tensor row = Make({1, 1, 2, 1}, {0, 8});
  ExpectTensor(ResizeBilinear(row, 1, 4, false, true), {1, 1, 4, 1}, {0, 2, 6, 8}, "half-pixel x2");
  ExpectTensor(ResizeBilinear(row, 1, 4, false, false), {1, 1, 4, 1}, {0, 4, 8, 8}, "corner-based x2");
  ExpectTensor(ResizeBilinear(row, 1, 4, true, false), {1, 1, 4, 1}, {0, 8.0f / 3, 16.0f / 3, 8}, "aligned corners");
  const Tensor square = Make({1, 2, 2, 2}, {0, 1, 8, 1, 16, 1, 24, 1});
  ExpectTensor(ResizeBilinear(square, 4, 4, false, true), {1, 4, 4, 2},
               {0, 1, 2, 1, 6, 1, 8, 1,  //
                4, 1, 6, 1, 10, 1, 12, 1,  //
                12, 1, 14, 1, 18, 1, 20, 1,  //
                16, 1, 18, 1, 22, 1, 24, 1},
               "half-pixel 2x2 to 4x4");
}

TEST(NetworkReferencePool, PadsWithZerosAndPoolsTheLargestOfEachWindow) {
  const Tensor ramp = Ramp4x4();
  ExpectTensor(Pad(Make({1, 1, 2, 1}, {1, 2}), 1, 0, 2, 1), {1, 2, 5, 1}, {0, 0, 0, 0, 0, 0, 0, 1, 2, 0}, "pad");
  ExpectTensor(MaxPool2D(ramp, 2, 2, 2, 2, Padding::Valid), {1, 2, 2, 1}, {6, 8, 14, 16}, "2x2 stride 2");
  // SAME pads 3x3 stride 2 on 4 by one after: the last window sees two columns only, and a
  // padded zero never beats the negative values inside.
  const Tensor negative = Make({1, 1, 4, 1}, {-5, -4, -3, -2});
  ExpectTensor(MaxPool2D(negative, 1, 3, 1, 2, Padding::Same), {1, 1, 2, 1}, {-3, -2}, "same, negative");
  // An even kernel under VALID, as the landmark models' last 2x2 convolution on a 2x2 input.
  const Tensor ones = Make({1, 2, 2, 1}, {1, 1, 1, 1});
  ExpectTensor(Conv2D(Make({1, 2, 2, 1}, {1, 2, 3, 4}), ones, Make({1, 1, 1, 1}, {0.5f}), 1, 1, Padding::Valid),
               {1, 1, 1, 1}, {10.5f}, "2x2 valid convolution");
  // Averages count only the pixels inside: SAME 3x3 stride 2 on 4 pads one row and column after.
  ExpectTensor(AveragePool2D(ramp, 2, 2, 2, 2, Padding::Valid), {1, 2, 2, 1}, {3.5f, 5.5f, 11.5f, 13.5f}, "average 2x2");
  ExpectTensor(AveragePool2D(ramp, 3, 3, 2, 2, Padding::Same), {1, 2, 2, 1}, {54 / 9.0f, 45 / 6.0f, 72 / 6.0f, 54 / 4.0f},
               "average 3x3 same");
  // Padding of the batch and of the channels, too.
  Padded around;
  around.batchAfter = 1;
  around.channelsBefore = 1;
  around.left = 1;
  ExpectTensor(Pad(Make({1, 1, 2, 1}, {1, 2}), around), {2, 1, 3, 2}, {0, 0, 0, 1, 0, 2, 0, 0, 0, 0, 0, 0},
               "pad batch, width and channels");
  // Channels pool each by itself.
  ExpectTensor(MaxPool2D(Make({1, 1, 2, 2}, {1, 9, 5, 2}), 1, 2, 1, 2, Padding::Valid), {1, 1, 1, 2}, {5, 9},
               "per channel");
}

TEST(NetworkReferenceLayout, MovesValuesAsTheModelFormatDefines) {
  // Depth to space, block 2, two output channels: input channel (i * 2 + j) * 2 + c goes to
  // row i, column j, channel c of the block.
  const Tensor depth = Make({1, 1, 1, 8}, {0, 1, 2, 3, 4, 5, 6, 7});
  ExpectTensor(DepthToSpace(depth, 2), {1, 2, 2, 2}, {0, 1, 2, 3, 4, 5, 6, 7}, "one pixel");
  const Tensor twoPixels = Make({1, 1, 2, 4}, {0, 1, 2, 3, 10, 11, 12, 13});
  ExpectTensor(DepthToSpace(twoPixels, 2), {1, 2, 4, 1}, {0, 1, 10, 11, 2, 3, 12, 13}, "two pixels side by side");

  // [1, A, C] tensors concatenate along A, which is the width.
  const Tensor a = Make({1, 1, 2, 2}, {1, 2, 3, 4});
  const Tensor b = Make({1, 1, 1, 2}, {5, 6});
  ExpectTensor(Concatenation({&a, &b}, 2), {1, 1, 3, 2}, {1, 2, 3, 4, 5, 6}, "along width");
  ExpectTensor(Concatenation({&a, &a}, 3), {1, 1, 2, 4}, {1, 2, 1, 2, 3, 4, 3, 4}, "along channels");
  ExpectTensor(Concatenation({&b, &b}, 1), {1, 2, 1, 2}, {5, 6, 5, 6}, "along height");
  ExpectTensor(Concatenation({&a, &a}, 0), {2, 1, 2, 2}, {1, 2, 3, 4, 1, 2, 3, 4}, "along the batch");

  // A reshape keeps the NHWC order: [1, 2, 2, 2] as [1, 1, 4, 2] is pixel by pixel.
  ExpectTensor(Reshape(Make({1, 2, 2, 2}, {0, 1, 2, 3, 4, 5, 6, 7}), {1, 1, 4, 2}), {1, 1, 4, 2},
               {0, 1, 2, 3, 4, 5, 6, 7}, "reshape");

  const Tensor x = Make({1, 1, 5, 1}, {-2, 0, 3, 6, 9});
  ExpectTensor(Activate(x, vyr::network::FusedActivation::Relu6), x.shape, {0, 0, 3, 6, 6}, "relu6");
  ExpectTensor(Activate(x, vyr::network::FusedActivation::Relu), x.shape, {0, 0, 3, 6, 9}, "relu");
  ExpectTensor(Activate(x, vyr::network::FusedActivation::None), x.shape, {-2, 0, 3, 6, 9}, "none");
  ExpectTensor(Activate(x, vyr::network::FusedActivation::ReluN1To1), x.shape, {-1, 0, 1, 1, 1}, "relu -1 to 1");
  ExpectTensor(Activate(x, vyr::network::FusedActivation::Tanh), x.shape,
               {std::tanh(-2.0f), 0, std::tanh(3.0f), std::tanh(6.0f), std::tanh(9.0f)}, "tanh");
  ExpectTensor(Activate(Make({1, 1, 3, 1}, {-2, -0.0f, 3}), vyr::network::FusedActivation::SignBit), {1, 1, 3, 1},
               {1, 1, 0}, "sign bit");
}

// What a picture's loops cannot hold, or the format leaves undefined, is refused, not
// computed as something else.
TEST(NetworkReferenceGraph, RefusesABatchWhereOnePictureIsComputed) {
  Graph graph;
  Tensor in, padded, out;
  in.shape = {1, 1, 2, 1};
  padded.shape = out.shape = {2, 1, 2, 1};
  graph.tensors = {in, padded, out};
  graph.input = 0;
  graph.outputs = {2};
  Operation pad;
  pad.kind = OpKind::Pad;
  pad.padBatchAfter = 1;
  pad.inputs = {0};
  pad.output = 1;
  Operation relu;
  relu.kind = OpKind::Relu;
  relu.inputs = {1};
  relu.output = 2;
  graph.operations = {pad, relu};
  EXPECT_THROW(RunGraph(graph, Make({1, 1, 2, 1}, {1, -2})), std::invalid_argument);
  graph.operations = {pad};
  graph.outputs = {1};
  ExpectTensor(RunGraph(graph, Make({1, 1, 2, 1}, {1, -2}))[1], {2, 1, 2, 1}, {1, -2, 0, 0}, "the padding itself");
}

TEST(NetworkReferenceGraph, AppliesAnOperationsFusedActivation) {
  Graph graph;
  Tensor in, out;
  in.shape = out.shape = {1, 1, 2, 1};
  graph.tensors = {in, Make({1, 1, 1, 1}, {4}), Make({1, 1, 1, 1}, {-1}), out};
  graph.input = 0;
  graph.outputs = {3};
  Operation conv;
  conv.kind = OpKind::Conv2D;
  conv.inputs = {0, 1, 2};
  conv.output = 3;
  conv.activation = vyr::network::FusedActivation::Relu6;
  graph.operations = {conv};
  // 4x - 1 on (0, 3): (-1, 11), clamped to (0, 6).
  ExpectTensor(RunGraph(graph, Make({1, 1, 2, 1}, {0, 3}))[3], {1, 1, 2, 1}, {0, 6}, "conv with relu6");
}

TEST(NetworkReferenceGraph, RunsOperationsInOrderWithTheGraphsConstants) {
  // input -> 1x1 convolution -> relu -> multiply by the input's global average
  Graph graph;
  const auto activation = [](const Shape& shape) {
    Tensor t;
    t.shape = shape;
    return t;
  };
  graph.tensors = {activation({1, 1, 2, 2}), Make({2, 1, 1, 2}, {1, -1, 0.5f, 0.5f}), Make({1, 1, 1, 2}, {0, -1}),
                   activation({1, 1, 2, 2}), activation({1, 1, 2, 2}), activation({1, 1, 1, 2}),
                   activation({1, 1, 2, 2})};
  graph.input = 0;
  graph.outputs = {6};
  Operation conv;
  conv.kind = OpKind::Conv2D;
  conv.inputs = {0, 1, 2};
  conv.output = 3;
  Operation relu;
  relu.kind = OpKind::Relu;
  relu.inputs = {3};
  relu.output = 4;
  Operation average;
  average.kind = OpKind::Mean;
  average.inputs = {0};
  average.output = 5;
  Operation gate;
  gate.kind = OpKind::Mul;
  gate.inputs = {4, 5};
  gate.output = 6;
  graph.operations = {conv, relu, average, gate};

  const Tensor input = Make({1, 1, 2, 2}, {3, 1, 1, 5});
  const std::vector<Tensor> all = RunGraph(graph, input);
  ASSERT_EQ(all.size(), graph.tensors.size());
  // conv: (3 - 1, 0.5 * 4 - 1) = (2, 1), (1 - 5, 0.5 * 6 - 1) = (-4, 2); average (2, 3)
  ExpectTensor(all[3], {1, 1, 2, 2}, {2, 1, -4, 2}, "convolution");
  ExpectTensor(all[4], {1, 1, 2, 2}, {2, 1, 0, 2}, "relu");
  ExpectTensor(all[5], {1, 1, 1, 2}, {2, 3}, "average");
  ExpectTensor(all[6], {1, 1, 2, 2}, {4, 3, 0, 6}, "gated output");
  EXPECT_EQ(all[1].values, graph.tensors[1].values);
  // One operation alone, with the constants left to the graph.
  std::vector<Tensor> onlyActivations(graph.tensors.size());
  onlyActivations[0] = input;
  ExpectTensor(RunOperation(graph, conv, onlyActivations), {1, 1, 2, 2}, {2, 1, -4, 2}, "operation alone");
}

TEST(NetworkReferenceInput, StretchesByBilinearSamplesAtModelPixelCentres) {
  const auto rgba = [](std::vector<std::vector<uint8_t>> pixels) {
    std::vector<uint8_t> bytes;
    for (const auto& p : pixels) bytes.insert(bytes.end(), p.begin(), p.end());
    return bytes;
  };
  // A third of the width: each model pixel centre falls on one source pixel centre, so
  // its neighbours do not count (an area average would give 10/255 and 30/255).
  const Tensor third = PrepareInput(rgba({{0, 0, 0, 255}, {30, 0, 0, 255}, {0, 0, 0, 255},
                                          {0, 0, 0, 255}, {90, 0, 0, 255}, {0, 0, 0, 255}}),
                                    6, 1, 1, 2);
  ExpectTensor(third, {1, 1, 2, 3}, {30 / 255.0f, 0, 0, 90 / 255.0f, 0, 0}, "downscale by 3");
  // Enlarging 2 to 4: clamped at the edges, a quarter and three quarters between.
  const Tensor wider = PrepareInput(rgba({{0, 0, 0, 255}, {255, 0, 0, 255}}), 2, 1, 1, 4);
  ExpectTensor(wider, {1, 1, 4, 3}, {0, 0, 0, 0.25f, 0, 0, 0.75f, 0, 0, 1, 0, 0}, "upscale by 2");
  // Top row first; premultiplied colour becomes straight, transparent becomes black.
  const Tensor column = PrepareInput(rgba({{64, 0, 32, 128}, {0, 0, 0, 0}}), 1, 2, 2, 1);
  ExpectTensor(column, {1, 2, 1, 3}, {64 / 128.0f, 0, 32 / 128.0f, 0, 0, 0}, "alpha");
}

}  // namespace
