#include "network/gpu/runnable_operations.h"

namespace vyr::network {
namespace {

const char* ActivationName(FusedActivation activation) {
  switch (activation) {
    case FusedActivation::None: return "NONE";
    case FusedActivation::Relu: return "RELU";
    case FusedActivation::ReluN1To1: return "RELU_N1_TO_1";
    case FusedActivation::Relu6: return "RELU6";
    case FusedActivation::Tanh: return "TANH";
    case FusedActivation::SignBit: return "SIGN_BIT";
  }
  return "unknown";
}

std::string ShapeText(const Shape& s) {
  return std::to_string(s.n) + "x" + std::to_string(s.h) + "x" + std::to_string(s.w) + "x" + std::to_string(s.c);
}

std::string Pair(int a, int b) { return std::to_string(a) + "x" + std::to_string(b); }

int Extent(const Shape& s, int axis) { return axis == 0 ? s.n : axis == 1 ? s.h : axis == 2 ? s.w : s.c; }

// The mean pass averages over height and width; an axis of extent 1 is the same reduced or not.
bool MeanRuns(const Shape& in, const std::vector<int>& axes) {
  bool reduced[4] = {false, false, false, false};
  for (int axis : axes) {
    if (axis < 0 || axis > 3) return false;
    reduced[axis] = true;
  }
  for (int axis = 0; axis < 4; ++axis) {
    const bool passReduces = axis == 1 || axis == 2;
    if (reduced[axis] != passReduces && Extent(in, axis) != 1) return false;
  }
  return true;
}

// What about `op` the passes do not run, as the rest of a sentence; empty when they run it.
std::string Variant(const Graph& graph, const Operation& op) {
  const FusedActivation fused = op.activation;
  if (fused != FusedActivation::None && fused != FusedActivation::Relu && fused != FusedActivation::Relu6) {
    return std::string("has fused activation ") + ActivationName(fused);
  }
  const Shape in = op.inputs.empty() ? Shape{} : graph.tensors[size_t(op.inputs[0])].shape;
  const Shape out = graph.tensors[size_t(op.output)].shape;
  switch (op.kind) {
    case OpKind::Conv2D:
    case OpKind::DepthwiseConv2D:
    case OpKind::TransposeConvBias: {
      if (op.dilationH != 1 || op.dilationW != 1) return "has dilation " + Pair(op.dilationH, op.dilationW);
      // The strides the passes were checked with.
      if (op.strideH != op.strideW || (op.strideH != 1 && op.strideH != 2)) {
        return "has stride " + Pair(op.strideH, op.strideW);
      }
      if (op.kind == OpKind::DepthwiseConv2D && op.depthMultiplier != 1) {
        return "has depth multiplier " + std::to_string(op.depthMultiplier);
      }
      // Kernel and stride alike: every output pixel has one source pixel, run as a 1x1
      // convolution and a depth to space.
      const Shape filter = op.inputs.size() > 1 ? graph.tensors[size_t(op.inputs[1])].shape : Shape{};
      if (op.kind == OpKind::TransposeConvBias && (filter.h != op.strideH || filter.w != op.strideW)) {
        return "has kernel " + Pair(filter.h, filter.w) + " unlike its stride " + Pair(op.strideH, op.strideW);
      }
      break;
    }
    case OpKind::Mean:
      if (!MeanRuns(in, op.axes)) {
        std::string axes;
        for (int axis : op.axes) axes += (axes.empty() ? "" : ", ") + std::to_string(axis);
        return "is a mean over axes " + axes + " of " + ShapeText(in);
      }
      break;
    case OpKind::AveragePool2D:
      // A window over all the input leaving one pixel is the mean over height and width:
      // the padding it may reach is not counted.
      if (out.h != 1 || out.w != 1 || op.kernelH < in.h || op.kernelW < in.w) {
        return "is an average pool of " + Pair(op.kernelH, op.kernelW) + " at stride " + Pair(op.strideH, op.strideW) +
               " over part of its " + Pair(in.h, in.w) + " input";
      }
      break;
    case OpKind::ResizeBilinear:
      if (op.alignCorners) return "has aligned corners";
      if (!op.halfPixelCenters) return "has no half-pixel centres";
      break;
    case OpKind::Pad:
      if (op.padBatchBefore || op.padBatchAfter) return "pads the batch";
      if (op.padChannelsBefore || op.padChannelsAfter) return "pads the channels";
      break;
    case OpKind::Mul:
    case OpKind::Add: {
      // A tensor with one of its own shape, or with a vector of its channels over its pixels.
      if (op.inputs.size() != 2) break;
      const Tensor& a = graph.tensors[size_t(op.inputs[0])];
      const Tensor& b = graph.tensors[size_t(op.inputs[1])];
      const auto vectorOf = [](const Shape& v, const Shape& x) { return v == Shape{1, 1, 1, x.c}; };
      if (a.shape != b.shape && !vectorOf(a.shape, b.shape) && !vectorOf(b.shape, a.shape)) {
        return "broadcasts " + ShapeText(a.shape) + " with " + ShapeText(b.shape);
      }
      if (a.IsConstant() || b.IsConstant()) return "has a constant operand";
      break;
    }
    case OpKind::Concatenation:
      if (op.axis == 0) return "concatenates along the batch";
      for (int t : op.inputs) {
        if (graph.tensors[size_t(t)].IsConstant()) return "has a constant operand";
      }
      break;
    default: break;
  }
  if (out.n != 1) return "holds a batch of " + std::to_string(out.n);
  return {};
}

}  // namespace

std::string WhyNotRunnable(const Graph& graph, const Operation& op) {
  const std::string variant = Variant(graph, op);
  if (variant.empty()) return {};
  const std::string& name = graph.tensors[size_t(op.output)].name;
  return (name.empty() ? std::string("an unnamed operation") : "'" + name + "'") + " " + variant +
         ", which the passes do not run";
}

}  // namespace vyr::network
