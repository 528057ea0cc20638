#pragma once
// A segmentation network as the GPU runner and the reference both take it: float32 tensors
// in NHWC order (batch 1), constants already dequantised, operators in execution order.
// Plain data, no GL: read from a model file once, then only read.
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
  DepthwiseConv2D,    // inputs: x, filter [1, KH, KW, C], bias [C]; depth multiplier 1
  TransposeConvBias,  // inputs: x, filter [O, KH, KW, I], bias [O] (the custom operator)
  Relu,
  HardSwish,
  Logistic,
  GlobalAverage,      // mean over height and width, keeping them as 1
  Mul,                // elementwise; a [1, 1, 1, C] operand broadcasts over height and width
  Add,                // elementwise, same broadcast
  ResizeBilinear,     // to the output tensor's height and width
};

enum class Padding { Same, Valid };

struct Operation {
  OpKind kind = OpKind::Relu;
  std::vector<int> inputs;  // tensor indices; constants included, in the model's order
  int output = -1;
  int strideH = 1, strideW = 1;
  Padding padding = Padding::Valid;
  bool alignCorners = false;     // ResizeBilinear
  bool halfPixelCenters = false; // ResizeBilinear
};

struct Graph {
  std::string name;  // the build name the model file carries
  std::vector<Tensor> tensors;
  std::vector<Operation> operations;
  int input = -1;   // [1, H, W, 3], RGB in [0, 1], top row first
  int output = -1;  // [1, H, W, 1], probability of the person
};

}  // namespace vyr::network
