#pragma once
// The segmentation graph run on the CPU in plain float32: the oracle the GPU runner is
// checked against. Straight loops written from each operator's definition, no speed tricks.
// Tensors are network::Tensor (NHWC, batch 1, values filled); filter layouts as graph.h.
#include <cstdint>
#include <vector>

#include "network/model/graph.h"

namespace vyr::test::reference {

using network::Graph;
using network::Operation;
using network::Padding;
using network::Shape;
using network::Tensor;

// A tensor of the given shape, all zero.
Tensor ZeroTensor(const Shape& shape);
// Value at (y, x, c) of a batch-1 tensor.
float At(const Tensor& t, int y, int x, int c);

// Padding before the first row or column, as the model format defines it: SAME pads
// (out - 1) * stride + kernel - in in total, the odd pixel at the end; VALID pads nothing.
int PaddingBefore(Padding padding, int in, int out, int kernel, int stride);

// How a filter walks its input; taps `dilation` pixels apart.
struct Window {
  int strideH = 1, strideW = 1;
  Padding padding = Padding::Valid;
  int dilationH = 1, dilationW = 1;
};

Tensor Conv2D(const Tensor& x, const Tensor& filter, const Tensor& bias, const Window& window);
Tensor Conv2D(const Tensor& x, const Tensor& filter, const Tensor& bias, int strideH, int strideW, Padding padding);
// Filter [1, KH, KW, C * M] for a depth multiplier M: output channel o reads input channel o / M.
Tensor DepthwiseConv2D(const Tensor& x, const Tensor& filter, const Tensor& bias, const Window& window);
Tensor DepthwiseConv2D(const Tensor& x, const Tensor& filter, const Tensor& bias, int strideH, int strideW,
                       Padding padding);
// Output [1, in * stride, in * stride, O] under SAME, [1, (in - 1) * stride + kernel, ...] under VALID.
Tensor TransposeConvBias(const Tensor& x, const Tensor& filter, const Tensor& bias, int strideH, int strideW,
                         Padding padding);
Tensor Relu(const Tensor& x);
Tensor HardSwish(const Tensor& x);  // x * min(max(x + 3, 0), 6) / 6
Tensor Logistic(const Tensor& x);
// The mean over `axes` (0 batch ... 3 channels), which are kept as 1.
Tensor Mean(const Tensor& x, const std::vector<int>& axes);
// Elementwise; a dimension of 1 in either operand repeats along the other's.
Tensor Mul(const Tensor& a, const Tensor& b);
Tensor Add(const Tensor& a, const Tensor& b);
// Samples at (out + 0.5) * in / out - 0.5 with half-pixel centres, out * in / out without,
// (in - 1) / (out - 1) per step with aligned corners; reads past an edge clamp to it.
Tensor ResizeBilinear(const Tensor& x, int outH, int outW, bool alignCorners, bool halfPixelCenters);
// Zeros added before and after each dimension.
struct Padded {
  int batchBefore = 0, batchAfter = 0, top = 0, bottom = 0, left = 0, right = 0, channelsBefore = 0,
      channelsAfter = 0;
};
Tensor Pad(const Tensor& x, const Padded& pad);
Tensor Pad(const Tensor& x, int top, int bottom, int left, int right);  // height and width only
// The largest value of each window; windows reaching past an edge (SAME) see only the inside.
Tensor MaxPool2D(const Tensor& x, int kernelH, int kernelW, int strideH, int strideW, Padding padding);
// The average of each window over the pixels inside the input (SAME padding is not counted).
Tensor AveragePool2D(const Tensor& x, int kernelH, int kernelW, int strideH, int strideW, Padding padding);
// out(y * b + i, x * b + j, c) = x(y, x, (i * b + j) * C + c), C the output's channels.
Tensor DepthToSpace(const Tensor& x, int block);
// The inputs one after the other along `axis` (0 batch, 1 height, 2 width, 3 channels).
Tensor Concatenation(const std::vector<const Tensor*>& inputs, int axis);
// The same values in NHWC order under `shape`.
Tensor Reshape(const Tensor& x, const Shape& shape);
// The activation a model file fuses into an operation, as graph.h defines each.
Tensor Activate(const Tensor& x, network::FusedActivation activation);

// One operation of the graph. `tensors` is indexed as graph.tensors; a constant is read
// from the graph when its entry there is empty. Throws std::invalid_argument for what the
// model format does not define (aligned corners with half-pixel centres) and for a batch
// of more than one reaching an operation that runs on one picture.
Tensor RunOperation(const Graph& graph, const Operation& op, const std::vector<Tensor>& tensors);
// Every tensor of the graph after a run from `input`: the constants, the input and every
// operation's output, indexed as graph.tensors. A segmentation model's matte is
// result[graph.outputs[0]].
std::vector<Tensor> RunGraph(const Graph& graph, const Tensor& input);

// The model's input from a frame: RGBA8, premultiplied, top row first, stretched to
// [1, modelH, modelW, 3] by bilinear sampling of the premultiplied colour at each model
// pixel's centre, clamped at the edges and without any area averaging; then divided by
// alpha into straight RGB in [0, 1] (0 where alpha is 0).
Tensor PrepareInput(const std::vector<uint8_t>& rgba, int width, int height, int modelH, int modelW);

}  // namespace vyr::test::reference
