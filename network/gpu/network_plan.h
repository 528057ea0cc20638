#pragma once
// How a graph runs as fragment passes: the graph's operators lowered to steps, each one
// kind of program over tensors stored as "slots". Activations, residual additions, gating
// by a broadcast vector and bilinear upsampling are folded into the step that reads or
// writes them, so most graph tensors are never stored. Plain C++, no GL.
#include <string>
#include <vector>

#include "network/model/graph.h"

namespace vyr::network {

enum class StepKind {
  Stretch,        // the picture into the input tensor (three channels)
  Conv,           // also the 1x1 convolutions of the gating vectors
  // A transposed convolution whose kernel equals its stride (no overlap), as a 1x1
  // convolution into kernel-height x kernel-width x output channels ...
  TransposeConv,
  DepthToSpace,   // ... and those channels moved to their places in the output
  Depthwise,
  Mean,           // sums over blocks of kernelW x kernelH pixels, over the divisor
  Elementwise,    // act(source * gate + addend), each operand resampled to the output size
  MaxPool,        // the largest value of each kernelW x kernelH window at the stride
  // Values moved channel by channel: a reshape of the source (axis 0), or the source, gate,
  // addend and residual slots (those in use) one after the other along axis 1, 2 or 3.
  Gather,
};

enum class Activation { None, Relu, HardSwish, Logistic, Relu6 };

// A slot is one stored tensor. Its shape is the tensor's, or the low-resolution tensor that
// a resize reads from when the resize itself is folded into its consumers.
struct Step {
  StepKind kind = StepKind::Elementwise;
  // Slots; -1 when unused. Conv and Mean read source * gate + addend, the gate a
  // [1, 1, C] vector, the addend resampled bilinearly to the source's size. The residual
  // is added after the activation.
  int source = -1, gate = -1, addend = -1, residual = -1;
  int output = -1;
  Activation activation = Activation::None;
  int filter = -1, bias = -1;  // graph tensors (constants)
  int kernelH = 1, kernelW = 1, strideH = 1, strideW = 1, padTop = 0, padLeft = 0;
  float divisor = 1.0f;  // Mean
  int axis = 0;          // Gather
};

struct Plan {
  std::vector<Shape> slots;
  std::vector<Step> steps;
  int inputSlot = -1;
  std::vector<int> outputSlots;  // the graph's outputs, in its order
};

// Lowers `graph`. False, with the reason in *error, when the graph holds something the
// passes cannot run (shapes that do not fit, operands of the wrong kind).
bool PlanGraph(const Graph& graph, Plan* plan, std::string* error);

// Slices of four channels that a tensor with `channels` takes.
inline int SliceCount(int channels) { return (channels + 3) / 4; }

}  // namespace vyr::network
