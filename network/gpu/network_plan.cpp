#include "network/gpu/network_plan.h"

#include <algorithm>
#include <utility>

#include "network/gpu/runnable_operations.h"

namespace vyr::network {

namespace {

bool IsActivation(OpKind kind) {
  return kind == OpKind::Relu || kind == OpKind::HardSwish || kind == OpKind::Logistic;
}

Activation ActivationOf(OpKind kind) {
  switch (kind) {
    case OpKind::Relu: return Activation::Relu;
    case OpKind::HardSwish: return Activation::HardSwish;
    case OpKind::Logistic: return Activation::Logistic;
    default: return Activation::None;
  }
}

// The others are refused before lowering (WhyNotRunnable).
Activation ActivationOf(FusedActivation fused) {
  switch (fused) {
    case FusedActivation::Relu: return Activation::Relu;
    case FusedActivation::Relu6: return Activation::Relu6;
    case FusedActivation::None:
    case FusedActivation::ReluN1To1:
    case FusedActivation::Tanh:
    case FusedActivation::SignBit: break;
  }
  return Activation::None;
}

bool IsVector(const Shape& s) { return s.h == 1 && s.w == 1; }

bool ReadsThroughAWindow(OpKind kind) {
  return kind == OpKind::Conv2D || kind == OpKind::DepthwiseConv2D || kind == OpKind::MaxPool2D;
}

// TensorFlow's SAME padding: the excess split with the smaller half before.
int PadBefore(Padding padding, int stored, int kernel, int stride, int other) {
  if (padding == Padding::Valid) return 0;
  return std::max((other - 1) * stride + kernel - stored, 0) / 2;
}

class Lowering {
 public:
  Lowering(const Graph& graph, Plan* plan, std::string* error)
      : g_(graph), plan_(*plan), error_(*error), producer_(graph.tensors.size(), -1),
        consumers_(graph.tensors.size()), lowered_(graph.operations.size(), false),
        slot_(graph.tensors.size(), -1), viewOf_(graph.tensors.size(), -1), isOutput_(graph.tensors.size(), false) {
    for (const Tensor& t : graph.tensors) shapes_.push_back(t.shape);
  }

  bool Run() {
    if (!ValidIndex(g_.input) || g_.outputs.empty()) return Fail("the graph needs an input and an output");
    for (int output : g_.outputs) {
      if (!ValidIndex(output)) return Fail("the graph needs an input and an output");
      isOutput_[size_t(output)] = true;
    }
    for (size_t i = 0; i < g_.operations.size(); ++i) {
      const Operation& op = g_.operations[i];
      if (!ValidIndex(op.output)) return Fail("operation " + std::to_string(i) + " has no output");
      producer_[op.output] = int(i);
      for (int t : op.inputs) {
        if (!ValidIndex(t)) return Fail("operation " + std::to_string(i) + " reads a tensor that does not exist");
        if (!g_.tensors[t].IsConstant()) consumers_[t].push_back(int(i));
      }
    }
    if (g_.tensors[g_.input].shape.n != 1) {
      return Fail("the input '" + g_.tensors[g_.input].name + "' holds a batch of " +
                  std::to_string(g_.tensors[g_.input].shape.n) + ", which the passes do not run");
    }
    for (const Operation& op : g_.operations) {
      std::string why = WhyNotRunnable(g_, op);
      if (!why.empty()) return Fail(std::move(why));
    }
    plan_.inputSlot = NewSlot(g_.tensors[g_.input].shape);
    slot_[g_.input] = plan_.inputSlot;
    Step stretch;
    stretch.kind = StepKind::Stretch;
    stretch.output = plan_.inputSlot;
    plan_.steps.push_back(stretch);
    for (size_t i = 0; i < g_.operations.size(); ++i) {
      // Additions and products wait for their reader, which may fold them.
      OpKind kind = g_.operations[i].kind;
      if (kind == OpKind::Add || kind == OpKind::Mul) continue;
      if (!lowered_[i] && !Lower(int(i))) return false;
    }
    for (int output : g_.outputs) {
      const int slot = Stored(output);
      if (slot < 0) return false;
      plan_.outputSlots.push_back(slot);
    }
    return true;
  }

 private:
  bool ValidIndex(int t) const { return t >= 0 && size_t(t) < g_.tensors.size(); }
  bool Fail(std::string reason) {
    error_ = std::move(reason);
    return false;
  }
  const Shape& ShapeOf(int t) const { return shapes_[t]; }
  int NewSlot(const Shape& shape) {
    plan_.slots.push_back(shape);
    return int(plan_.slots.size()) - 1;
  }
  // A tensor of the lowering's own (a result kept at a lower resolution).
  int NewTensor(const Shape& shape) {
    shapes_.push_back(shape);
    slot_.push_back(-1);
    viewOf_.push_back(-1);
    producer_.push_back(-1);
    consumers_.emplace_back();
    return int(shapes_.size()) - 1;
  }
  // The operation that alone reads `tensor`; -1 when several read it or it is one of the
  // graph's outputs.
  int SoleConsumer(int tensor) const {
    if (isOutput_[size_t(tensor)] || consumers_[tensor].size() != 1) return -1;
    return consumers_[tensor][0];
  }
  int Input(const Operation& op, size_t k) const { return k < op.inputs.size() ? op.inputs[k] : -1; }

  // Computed already: stored, a view of something stored, or read through a folded padding.
  bool Available(int tensor) const {
    if (g_.tensors[tensor].IsConstant() || slot_[tensor] >= 0) return true;
    if (IsView(tensor)) return Available(viewOf_[tensor]);
    const int made = producer_[tensor];
    return made >= 0 && lowered_[made] && g_.operations[made].kind == OpKind::Pad && Available(g_.operations[made].inputs[0]);
  }
  bool InputsAvailable(int op) const {
    for (int t : g_.operations[op].inputs) {
      if (!Available(t)) return false;
    }
    return true;
  }
  bool IsView(int t) const { return viewOf_[t] >= 0; }

  // Computes `tensor` if a waiting operation makes it; a resized view needs its source
  // stored. Returns the slot (the low-resolution one for a view), -1 when it cannot be had.
  int Ensure(int tensor) {
    if (tensor < 0) return -1;
    if (IsView(tensor)) {
      if (slot_[tensor] < 0) slot_[tensor] = Stored(viewOf_[tensor]);
      return slot_[tensor];
    }
    int made = producer_[tensor];
    if (slot_[tensor] < 0 && made >= 0 && !lowered_[made]) {
      if (!Lower(made)) return -1;
    }
    if (slot_[tensor] < 0) Fail("a tensor is read before it is computed");
    return slot_[tensor];
  }

  // The slot holding `tensor` at its own size: a resampled view is written out first.
  int Stored(int tensor) {
    if (Ensure(tensor) < 0) return -1;
    if (!IsView(tensor)) return slot_[tensor];
    Step resample;
    resample.kind = StepKind::Elementwise;
    resample.source = slot_[tensor];
    resample.output = NewSlot(ShapeOf(tensor));
    plan_.steps.push_back(resample);
    slot_[tensor] = resample.output;
    viewOf_[tensor] = -1;
    return resample.output;
  }

  // source * gate + addend for a step that reads `tensor`; folds the waiting MUL and ADD that
  // make it when nothing else reads them. The addend may be a resized view.
  bool InputExpression(int tensor, bool allowGate, Step* step) {
    int made = producer_[tensor];
    if (made >= 0 && !lowered_[made] && SoleConsumer(tensor) >= 0 && !IsView(tensor) &&
        g_.operations[made].activation == FusedActivation::None) {
      const Operation& op = g_.operations[made];
      if (op.kind == OpKind::Add && op.inputs.size() == 2) {
        // A view can only be the addend; otherwise the first operand is the source.
        int first = IsView(op.inputs[0]) ? 1 : 0;
        int u = op.inputs[first], v = op.inputs[1 - first];
        if (ShapeOf(u) == ShapeOf(tensor) && ShapeOf(v).c == ShapeOf(tensor).c && !IsView(u)) {
          int source = -1, gate = -1;
          if (GatedSource(u, allowGate, &source, &gate) && Ensure(v) >= 0) {
            lowered_[made] = true;
            step->source = source;
            step->gate = gate;
            step->addend = slot_[v];
            return true;
          }
        }
      }
      int source = -1, gate = -1;
      if (op.kind == OpKind::Mul && allowGate && GatedSource(tensor, true, &source, &gate)) {
        step->source = source;
        step->gate = gate;
        return true;
      }
    }
    step->source = Stored(tensor);
    return step->source >= 0;
  }

  // `tensor` stored, or the product of a stored tensor and a broadcast vector when that
  // waiting MUL is read only here (it is then folded).
  bool GatedSource(int tensor, bool allowGate, int* source, int* gate) {
    int made = producer_[tensor];
    if (allowGate && made >= 0 && !lowered_[made] && SoleConsumer(tensor) >= 0) {
      const Operation& op = g_.operations[made];
      if (op.kind == OpKind::Mul && op.inputs.size() == 2 && op.activation == FusedActivation::None) {
        for (int order = 0; order < 2; ++order) {
          int x = op.inputs[order], v = op.inputs[1 - order];
          if (ShapeOf(x) != ShapeOf(tensor) || !IsVector(ShapeOf(v)) || IsVector(ShapeOf(x)) ||
              ShapeOf(v).c != ShapeOf(x).c)
            continue;
          int xs = Stored(x), vs = Stored(v);
          if (xs < 0 || vs < 0) return false;
          lowered_[made] = true;
          *source = xs;
          *gate = vs;
          return true;
        }
      }
    }
    *source = Stored(tensor);
    *gate = -1;
    return *source >= 0;
  }

  // Folds the activation and then the residual addition that alone read the step's result;
  // stores the last tensor folded in a new slot and returns that tensor.
  int StoreResult(int tensor, bool allowResidual, Step* step) {
    for (;;) {
      int next = SoleConsumer(tensor);
      if (next < 0 || lowered_[next]) break;
      const Operation& op = g_.operations[next];
      if (IsActivation(op.kind) && step->activation == Activation::None && step->residual < 0) {
        step->activation = ActivationOf(op.kind);
      } else if (allowResidual && op.kind == OpKind::Add && step->residual < 0 && op.inputs.size() == 2 &&
                 op.activation == FusedActivation::None) {
        int other = op.inputs[0] == tensor ? op.inputs[1] : op.inputs[0];
        if (other == tensor || ShapeOf(other) != ShapeOf(tensor) || IsView(other)) break;
        int made = producer_[other];
        // Only what is computed, or can be at once from what is: the step itself must not
        // wait for it, and lowering out of order must not reach tensors not yet made.
        if (slot_[other] < 0 && (made < 0 || lowered_[made] || !InputsAvailable(made))) break;
        int stored = Stored(other);
        if (stored < 0) break;
        step->residual = stored;
      } else {
        break;
      }
      lowered_[next] = true;
      tensor = op.output;
    }
    step->output = NewSlot(ShapeOf(tensor));
    slot_[tensor] = step->output;
    plan_.steps.push_back(*step);
    return tensor;
  }

  bool SetFilter(const Operation& op, Step* step) {
    step->filter = Input(op, 1);
    step->bias = Input(op, 2);
    if (!ValidIndex(step->filter) || !g_.tensors[step->filter].IsConstant())
      return Fail("a convolution has no constant filter");
    if (step->bias >= 0 && (!g_.tensors[step->bias].IsConstant() ||
                            g_.tensors[step->bias].shape.Count() != ShapeOf(op.output).c))
      return Fail("a convolution's bias does not match its output");
    const Shape& f = ShapeOf(step->filter);
    step->kernelH = f.h;
    step->kernelW = f.w;
    step->strideH = op.strideH;
    step->strideW = op.strideW;
    return true;
  }

  bool LowerConv(int index) {
    const Operation& op = g_.operations[index];
    Step step;
    step.kind = StepKind::Conv;
    if (!SetFilter(op, &step)) return false;
    const Shape f = ShapeOf(step.filter);
    const Shape out = ShapeOf(op.output);
    int x = Input(op, 0);
    if (f.n != out.c) return Fail("a convolution's filter does not match its output");
    // A 1x1 convolution of an upsampled tensor runs before the upsampling, at the low
    // resolution: bilinear weights sum to one, so the two orders give the same values. Not
    // when an activation follows, which would then need a pass of its own.
    int next = SoleConsumer(op.output);
    bool linearAfter = op.activation == FusedActivation::None && (next < 0 || !IsActivation(g_.operations[next].kind));
    if (IsView(x) && SoleConsumer(x) == index && f.h == 1 && f.w == 1 && step.strideH == 1 && step.strideW == 1 &&
        linearAfter) {
      if (!InputExpression(viewOf_[x], true, &step)) return false;
      const Shape low = plan_.slots[step.source];
      if (f.c != low.c) return Fail("a convolution's filter does not match its input");
      int lowResult = NewTensor(Shape{1, low.h, low.w, out.c});
      step.output = NewSlot(ShapeOf(lowResult));
      plan_.steps.push_back(step);
      slot_[lowResult] = step.output;
      viewOf_[op.output] = lowResult;
      slot_[op.output] = step.output;
      lowered_[index] = true;
      return true;
    }
    lowered_[index] = true;
    const Padded padded = Unpadded(x);
    if (!InputExpression(padded.tensor, true, &step)) return false;
    const Shape in = plan_.slots[step.source];
    if (f.c != in.c) return Fail("a convolution's filter does not match its input");
    SetWindow(op, padded, &step);
    StoreResult(op.output, true, &step);
    return true;
  }

  // A filter's input seen through a folded PAD: the padding's own input, and how much the
  // padding put before it. The filter reads zeros past that input's edges either way.
  struct Padded {
    int tensor = -1;
    int top = 0, left = 0;
  };
  Padded Unpadded(int tensor) const {
    const int made = producer_[tensor];
    if (made < 0 || g_.operations[made].kind != OpKind::Pad) return {tensor, 0, 0};
    const Operation& pad = g_.operations[made];
    return {pad.inputs[0], pad.padTop, pad.padLeft};
  }
  // Padding before the window, from the tensor the model pads (its SAME rule sees that size).
  void SetWindow(const Operation& op, const Padded& padded, Step* step) const {
    const Shape in = ShapeOf(op.inputs[0]);
    const Shape out = ShapeOf(op.output);
    step->padTop = PadBefore(op.padding, in.h, step->kernelH, step->strideH, out.h) + padded.top;
    step->padLeft = PadBefore(op.padding, in.w, step->kernelW, step->strideW, out.w) + padded.left;
    step->activation = ActivationOf(op.activation);
  }

  // No step: each reader of the padding reads its input with the offset (Unpadded).
  bool LowerPad(int index) {
    const Operation& op = g_.operations[index];
    lowered_[index] = true;
    if (isOutput_[size_t(op.output)]) return Fail("a padding as the graph's output does not run");
    for (int reader : consumers_[op.output]) {
      const Operation& r = g_.operations[reader];
      if (!ReadsThroughAWindow(r.kind) || r.inputs[0] != op.output) {
        return Fail("a padding read by anything but a window (convolution, pool) does not run");
      }
    }
    return true;
  }

  bool LowerMaxPool(int index) {
    const Operation& op = g_.operations[index];
    lowered_[index] = true;
    Step step;
    step.kind = StepKind::MaxPool;
    const Padded padded = Unpadded(Input(op, 0));
    if (padded.top || padded.left) return Fail("a padded max pool does not run: zeros would win");
    step.source = Stored(padded.tensor);
    if (step.source < 0) return false;
    step.kernelH = op.kernelH;
    step.kernelW = op.kernelW;
    step.strideH = std::max(op.strideH, 1);
    step.strideW = std::max(op.strideW, 1);
    SetWindow(op, padded, &step);
    StoreResult(op.output, false, &step);
    return true;
  }

  bool LowerDepthToSpace(int index) {
    const Operation& op = g_.operations[index];
    lowered_[index] = true;
    Step step;
    step.kind = StepKind::DepthToSpace;
    step.source = Stored(Input(op, 0));
    if (step.source < 0) return false;
    step.kernelH = step.kernelW = op.blockSize;
    step.activation = ActivationOf(op.activation);
    StoreResult(op.output, false, &step);
    return true;
  }

  // A reshape that keeps the four-dimensional shape is the same tensor; others and
  // concatenations move values in a Gather step.
  bool LowerGather(int index) {
    const Operation& op = g_.operations[index];
    lowered_[index] = true;
    if (op.kind == OpKind::Reshape && ShapeOf(Input(op, 0)) == ShapeOf(op.output)) {
      const int stored = Stored(Input(op, 0));
      if (stored < 0) return false;
      slot_[op.output] = stored;
      return true;
    }
    if (op.inputs.empty() || op.inputs.size() > 4) return Fail("a concatenation of more than four tensors does not run");
    Step step;
    step.kind = StepKind::Gather;
    step.axis = op.kind == OpKind::Reshape ? 0 : op.axis;
    int* pieces[4] = {&step.source, &step.gate, &step.addend, &step.residual};
    for (size_t i = 0; i < op.inputs.size(); ++i) {
      *pieces[i] = Stored(op.inputs[i]);
      if (*pieces[i] < 0) return false;
    }
    step.activation = ActivationOf(op.activation);
    StoreResult(op.output, false, &step);
    return true;
  }

  bool LowerDepthwise(int index) {
    const Operation& op = g_.operations[index];
    lowered_[index] = true;
    Step step;
    step.kind = StepKind::Depthwise;
    if (!SetFilter(op, &step)) return false;
    const Padded padded = Unpadded(Input(op, 0));
    step.source = Stored(padded.tensor);
    if (step.source < 0) return false;
    const Shape in = plan_.slots[step.source];
    const Shape out = ShapeOf(op.output);
    if (ShapeOf(step.filter).c != in.c || out.c != in.c || ShapeOf(step.filter).n != 1)
      return Fail("a depthwise filter does not match its input or output");
    SetWindow(op, padded, &step);
    StoreResult(op.output, true, &step);
    return true;
  }

  bool LowerTransposeConv(int index) {
    const Operation& op = g_.operations[index];
    lowered_[index] = true;
    Step step;
    step.kind = StepKind::TransposeConv;
    if (!SetFilter(op, &step)) return false;
    step.source = Stored(Input(op, 0));
    if (step.source < 0) return false;
    const Shape in = plan_.slots[step.source];
    const Shape out = ShapeOf(op.output);
    const Shape f = ShapeOf(step.filter);
    if (f.c != in.c || f.n != out.c) return Fail("a transposed convolution's filter does not match");
    if (out.h != in.h * f.h || out.w != in.w * f.w) return Fail("a transposed convolution's output does not match");
    step.kernelH = step.kernelW = step.strideH = step.strideW = 1;
    // The activation is per element, so it may come before the channels move.
    int result = StoreResult(op.output, false, &step);
    int blocks = step.output;
    plan_.slots[blocks] = Shape{1, in.h, in.w, f.h * f.w * out.c};
    Step move;
    move.kind = StepKind::DepthToSpace;
    move.source = blocks;
    move.kernelH = f.h;
    move.kernelW = f.w;
    move.output = NewSlot(ShapeOf(result));
    plan_.steps.push_back(move);
    slot_[result] = move.output;
    return true;
  }

  // A mean over height and width, or an average pool over all the input (the same), in
  // two steps: sums over eight segments of each row (a fragment each), then over those.
  // One fragment summing everything would loop past what the software rasteriser allows a
  // fragment, and would run alone.
  bool LowerMean(int index) {
    const Operation& op = g_.operations[index];
    lowered_[index] = true;
    Step segments;
    segments.kind = StepKind::Mean;
    if (!IsVector(ShapeOf(op.output))) return Fail("a global average keeps height or width");
    if (!InputExpression(Input(op, 0), false, &segments)) return false;
    const Shape in = plan_.slots[segments.source];
    segments.kernelW = (in.w + 7) / 8;
    const int perRow = (in.w + segments.kernelW - 1) / segments.kernelW;
    segments.output = NewSlot(Shape{1, in.h, perRow, in.c});
    plan_.steps.push_back(segments);
    Step total;
    total.kind = StepKind::Mean;
    total.source = segments.output;
    total.kernelW = perRow;
    total.kernelH = in.h;
    total.divisor = float(in.h) * float(in.w);
    total.activation = ActivationOf(op.activation);
    StoreResult(op.output, false, &total);
    return true;
  }

  bool LowerResize(int index) {
    const Operation& op = g_.operations[index];
    lowered_[index] = true;
    int x = Input(op, 0);
    if (!ValidIndex(x)) return Fail("a resize has no input");
    if (IsView(x) && Stored(x) < 0) return false;
    viewOf_[op.output] = x;  // read resampled by its readers
    return true;
  }

  bool LowerElementwise(int index) {
    const Operation& op = g_.operations[index];
    lowered_[index] = true;
    Step step;
    step.kind = StepKind::Elementwise;
    int a = Input(op, 0), b = Input(op, 1);
    bool binary = op.kind == OpKind::Add || op.kind == OpKind::Mul;
    step.source = Ensure(a);
    if (step.source < 0) return false;
    if (binary) {
      int other = Ensure(b);
      if (other < 0) return false;
      (op.kind == OpKind::Mul ? step.gate : step.addend) = other;
    }
    step.activation = binary ? ActivationOf(op.activation) : ActivationOf(op.kind);
    StoreResult(op.output, true, &step);
    return true;
  }

  bool Lower(int index) {
    switch (g_.operations[index].kind) {
      case OpKind::Conv2D: return LowerConv(index);
      case OpKind::DepthwiseConv2D: return LowerDepthwise(index);
      case OpKind::TransposeConvBias: return LowerTransposeConv(index);
      case OpKind::Mean:
      case OpKind::AveragePool2D: return LowerMean(index);
      case OpKind::ResizeBilinear: return LowerResize(index);
      case OpKind::Relu:
      case OpKind::HardSwish:
      case OpKind::Logistic:
      case OpKind::Mul:
      case OpKind::Add: return LowerElementwise(index);
      case OpKind::Pad: return LowerPad(index);
      case OpKind::MaxPool2D: return LowerMaxPool(index);
      case OpKind::DepthToSpace: return LowerDepthToSpace(index);
      case OpKind::Concatenation:
      case OpKind::Reshape: return LowerGather(index);
    }
    return Fail("operation " + std::to_string(index) + " is of a kind that does not run");
  }

  const Graph& g_;
  Plan& plan_;
  std::string& error_;
  std::vector<Shape> shapes_;  // the graph's tensors, then the lowering's own
  std::vector<int> producer_;
  std::vector<std::vector<int>> consumers_;
  std::vector<bool> lowered_;  // lowered, or folded into a step
  std::vector<int> slot_;
  // The tensor a view resamples: the input of a folded resize, or the low-resolution result
  // of a convolution moved before it.
  std::vector<int> viewOf_;
  std::vector<bool> isOutput_;  // per graph tensor
};

}  // namespace

bool PlanGraph(const Graph& graph, Plan* plan, std::string* error) {
  *plan = Plan();
  std::string reason;
  Lowering lowering(graph, plan, &reason);
  if (lowering.Run()) return true;
  *plan = Plan();
  if (error) *error = reason;
  return false;
}

}  // namespace vyr::network
