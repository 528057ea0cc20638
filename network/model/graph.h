#pragma once
// A network as the GPU runner and the reference both take it: float32 tensors in NHWC order
// (batch 1), constants already dequantised and densified, operators in execution order.
// Tensors of lower rank fill the trailing dimensions: [1, A, C] is h 1, w A, c C and [1, C]
// is a [1, 1, 1, C] vector. Plain data, no GL: read from a model file once, then only read.
#include <cstdint>
#include <string>
#include <vector>

namespace vyr::network {

struct Shape {
  int n = 1, h = 1, w = 1, c = 1;
  int64_t Count() const { return int64_t(n) * h * w * c; }
  bool operator==(const Shape& o) const { return n == o.n && h == o.h && w == o.w && c == o.c; }
  bool operator!=(const Shape& o) const { return !(*this == o); }
};

struct Tensor {
  std::string name;
  Shape shape;
  // Values of a constant (weights, biases), NHWC or the operator's own filter layout;
  // empty for activations.
  std::vector<float> values;
  bool IsConstant() const { return !values.empty(); }
};

enum class OpKind {
  Conv2D,             // inputs: x, filter [O, KH, KW, I], bias [O]
  DepthwiseConv2D,    // inputs: x, filter [1, KH, KW, C * depthMultiplier], bias [C * depthMultiplier]
  // inputs: x, filter [O, KH, KW, I], bias [O] (the custom operator). Each input pixel adds
  // the filter times itself over a kernel-sized block at the stride; output [in * stride]
  // under SAME, [(in - 1) * stride + kernel] under VALID.
  TransposeConvBias,
  Relu,
  HardSwish,
  Logistic,
  Mean,               // over `axes`; the output holds the result's values in NHWC order
  AveragePool2D,      // of kernelH x kernelW windows; padded pixels are not counted
  Mul,                // elementwise; a dimension of 1 in one operand repeats along the other's
  Add,                // elementwise, same broadcast
  ResizeBilinear,     // to the output tensor's height and width
  Pad,                // zeros before and after each dimension
  MaxPool2D,          // kernelH x kernelW windows; a padded pixel never wins
  DepthToSpace,       // out(y * b + i, x * b + j, c) = in(y, x, (i * b + j) * C + c), b = blockSize
  Concatenation,      // every input along `axis`, in order
  Reshape,            // the same values in NHWC order under the output's shape
};

// Applied to an operation's result, as the model file fuses it: max(v, 0), clamp to [-1, 1],
// clamp to [0, 6], tanh, and 1 where the sign bit is set (else 0).
enum class FusedActivation { None, Relu, ReluN1To1, Relu6, Tanh, SignBit };

enum class Padding { Same, Valid };

struct Operation {
  OpKind kind = OpKind::Relu;
  std::vector<int> inputs;  // tensor indices; constants included, in the model's order
  int output = -1;
  int strideH = 1, strideW = 1;
  int dilationH = 1, dilationW = 1;  // Conv2D, DepthwiseConv2D
  int depthMultiplier = 1;           // DepthwiseConv2D: output channel o reads input channel o / it
  Padding padding = Padding::Valid;
  bool alignCorners = false;     // ResizeBilinear
  bool halfPixelCenters = false; // ResizeBilinear
  FusedActivation activation = FusedActivation::None;
  int kernelH = 1, kernelW = 1;  // MaxPool2D, AveragePool2D
  int padTop = 0, padBottom = 0, padLeft = 0, padRight = 0;  // Pad
  int padBatchBefore = 0, padBatchAfter = 0, padChannelsBefore = 0, padChannelsAfter = 0;  // Pad
  int blockSize = 1;             // DepthToSpace
  int axis = 3;                  // Concatenation: 0 batch, 1 height, 2 width, 3 channels
  std::vector<int> axes{1, 2};   // Mean: the axes averaged, ascending, numbered as `axis`
};

struct Graph {
  std::string name;  // the build name the model file carries
  std::vector<Tensor> tensors;
  std::vector<Operation> operations;
  int input = -1;            // [1, H, W, C], top row first; a picture's has C = 3
  std::vector<int> outputs;  // in the model's order; a segmentation model's one output is
                             // [1, H, W, 1], the probability of the person
};

}  // namespace vyr::network
