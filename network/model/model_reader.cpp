/*
 * Verifies a TFLite flatbuffer and turns its single subgraph into a Graph. ReadModel checks the
 * size, identifier, version and subgraph count, then a Reader walks the operators in file order,
 * skipping those the kept outputs do not depend on. DEQUANTIZE and DENSIFY add no operation: they
 * leave float32 values or dense bytes keyed by their output's model tensor, and Constant takes
 * them when a later operator reads that tensor. Every other operator becomes an Operation once its
 * inputs, options and output shape check. available_ records which graph tensors are written, so
 * an early read or a second write fails. On any failure the graph is cleared and error names the
 * operator.
 */
#include "network/model/model_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "network/model/half_float.h"
#include "network/model/tflite_tables.h"

namespace vyr::network {
namespace {

namespace tf = tflite;

// The custom code a CUSTOM operator must carry to be read as a transposed convolution with bias.
constexpr const char kTransposeConvBias[] = "Convolution2DTransposeBias";
// The only model format version ReadModel accepts.
constexpr uint32_t kFormatVersion = 3;

// The operator's name for error messages. nullptr for any code not listed, which ReadOperator
// reports as unsupported.
const char* BuiltinName(int32_t code) {
  switch (tf::BuiltinOperator(code)) {
    case tf::BuiltinOperator::Add: return "ADD";
    case tf::BuiltinOperator::AveragePool2D: return "AVERAGE_POOL_2D";
    case tf::BuiltinOperator::Conv2D: return "CONV_2D";
    case tf::BuiltinOperator::DepthwiseConv2D: return "DEPTHWISE_CONV_2D";
    case tf::BuiltinOperator::Dequantize: return "DEQUANTIZE";
    case tf::BuiltinOperator::Logistic: return "LOGISTIC";
    case tf::BuiltinOperator::Mul: return "MUL";
    case tf::BuiltinOperator::Relu: return "RELU";
    case tf::BuiltinOperator::ResizeBilinear: return "RESIZE_BILINEAR";
    case tf::BuiltinOperator::Custom: return "CUSTOM";
    case tf::BuiltinOperator::Mean: return "MEAN";
    case tf::BuiltinOperator::HardSwish: return "HARD_SWISH";
    case tf::BuiltinOperator::Concatenation: return "CONCATENATION";
    case tf::BuiltinOperator::DepthToSpace: return "DEPTH_TO_SPACE";
    case tf::BuiltinOperator::MaxPool2D: return "MAX_POOL_2D";
    case tf::BuiltinOperator::Reshape: return "RESHAPE";
    case tf::BuiltinOperator::Pad: return "PAD";
    case tf::BuiltinOperator::Densify: return "DENSIFY";
  }
  return nullptr;
}

// A reference to one dimension of a shape in graph numbering; any axis other than 0, 1 or 2
// selects the channels.
int& Along(Shape& s, int axis) { return axis == 0 ? s.n : axis == 1 ? s.h : axis == 2 ? s.w : s.c; }
int ExtentAlong(Shape s, int axis) { return Along(s, axis); }
// Output extent under SAME padding is ceil(in / stride): 7 at stride 2 gives (7 + 1) / 2 = 4.
int SameExtent(int in, int stride) { return int((int64_t(in) + stride - 1) / stride); }
// 0 when the tensor has no shape vector, which ModelShape rejects.
int Rank(const tf::TensorTable& t) { return t.shape() ? int(t.shape()->size()) : 0; }
// Output extent under VALID padding: in 7, kernel 3, stride 2 gives (7 - 3) / 2 + 1 = 3. A kernel
// wider than the input gives 0, which can never match a file shape, because ModelShape rejects
// dimensions below 1.
int ValidExtent(int in, int64_t kernel, int stride) { return in < kernel ? 0 : int((in - kernel) / stride + 1); }

class Reader {
 public:
  // The per-model-tensor vectors are sized to the subgraph's tensor count. available_ starts empty
  // and grows in step with graph_.tensors in Use.
  Reader(const tf::Model& model, const tf::SubGraph& subGraph, Graph& graph, std::string& error)
      : model_(model), subGraph_(subGraph), graph_(graph), error_(error),
        graphIndex_(subGraph.tensors() ? subGraph.tensors()->size() : 0, -1),
        dequantized_(graphIndex_.size()), folded_(graphIndex_.size()) {}

  // Reads the input, chooses the outputs, reads each needed operator in file order, then resolves
  // the kept outputs to graph tensors. Stops at the first failure, with error_ already set by
  // Fail.
  bool Read(const std::vector<std::string>& wanted) {
    const auto* inputs = subGraph_.inputs();
    const auto* outputs = subGraph_.outputs();
    if (!subGraph_.tensors() || !subGraph_.operators() || !inputs || !outputs || inputs->size() != 1 ||
        outputs->size() < 1) {
      return Fail("the model must have tensors, operators, one input and an output");
    }
    if (const auto* name = subGraph_.name()) graph_.name = name->str();
    // Read while opIndex_ is -1, so Activation skips the read-before-write check; the input is
    // then marked written for the operators that follow.
    if (!Activation(inputs->Get(0), graph_.input)) return false;
    available_[graph_.input] = true;

    std::vector<int> kept;
    if (!KeptOutputs(wanted, kept)) return false;
    // Computed before any operator is read, so operators that only feed unwanted outputs are never
    // checked and cannot fail the read.
    const std::vector<bool> needed = NeededOperators(kept);
    const auto& operators = *subGraph_.operators();
    for (uint32_t i = 0; i < operators.size(); ++i) {
      if (!needed[i]) continue;
      // Set so that Fail prefixes messages with this operator's index and name.
      opIndex_ = int(i);
      if (!ReadOperator(*operators.Get(i))) return false;
    }
    // Cleared so that errors about the outputs are not attributed to the last operator.
    opIndex_ = -1;
    for (int index : kept) {
      const int output = graphIndex_[index];
      // A kept output must be a graph tensor that an operator wrote. An output left without a
      // graph tensor (for example a DEQUANTIZE result) or holding constant values is rejected.
      if (output < 0 || !available_[output] || graph_.tensors[output].IsConstant()) {
        return Fail("no operator writes the model's output " + TensorName(index));
      }
      graph_.outputs.push_back(output);
    }
    return true;
  }

 private:
  // The model's outputs named in `wanted` (all of them when it is empty), in the model's order.
  bool KeptOutputs(const std::vector<std::string>& wanted, std::vector<int>& kept) {
    // found[w] records whether wanted[w] matched some output. A name that appears on several model
    // outputs keeps each of them.
    std::vector<bool> found(wanted.size(), false);
    for (int index : *subGraph_.outputs()) {
      if (!ValidIndex(index)) return false;
      // An unnamed output gets an empty name, so it matches only an empty wanted entry, or is kept
      // when wanted is empty.
      const std::string name = ModelTensor(index)->name() ? ModelTensor(index)->name()->str() : std::string();
      bool keep = wanted.empty();
      for (size_t w = 0; w < wanted.size(); ++w) {
        if (wanted[w] == name) keep = found[w] = true;
      }
      if (keep) kept.push_back(index);
    }
    for (size_t w = 0; w < wanted.size(); ++w) {
      if (!found[w]) return Fail("the model has no output '" + wanted[w] + "'");
    }
    return true;
  }

  // The operators the kept outputs depend on: the rest is never read.
  std::vector<bool> NeededOperators(const std::vector<int>& kept) {
    const auto& operators = *subGraph_.operators();
    std::vector<bool> neededTensor(graphIndex_.size(), false), needed(operators.size(), false);
    for (int index : kept) neededTensor[size_t(index)] = true;
    // Walks backwards, so a needed operator marks its inputs before the operators that write them
    // are visited. This finds every ancestor in one pass, provided each tensor is written by an
    // earlier operator. Out-of-range indices are skipped here and reported later by the readers.
    for (uint32_t i = operators.size(); i-- > 0;) {
      const auto* op = operators.Get(i);
      bool writesNeeded = false;
      if (op->outputs()) {
        for (int out : *op->outputs()) writesNeeded |= out >= 0 && size_t(out) < neededTensor.size() && neededTensor[out];
      }
      if (!writesNeeded) continue;
      needed[i] = true;
      if (op->inputs()) {
        for (int in : *op->inputs()) {
          if (in >= 0 && size_t(in) < neededTensor.size()) neededTensor[in] = true;
        }
      }
    }
    return needed;
  }

  // Always returns false, so callers can write return Fail(...). During an operator the message
  // reads "operator 5 (CONV_2D): ...".
  bool Fail(const std::string& what) {
    error_ = opIndex_ >= 0 ? "operator " + std::to_string(opIndex_) + " (" + opName_ + "): " + what : what;
    return false;
  }

  static std::string ShapeText(const Shape& s) {
    return "[" + std::to_string(s.n) + ", " + std::to_string(s.h) + ", " + std::to_string(s.w) + ", " +
           std::to_string(s.c) + "]";
  }

  // nullptr for an index outside the subgraph's tensors; graphIndex_ has one entry per tensor, so
  // its size is that count.
  const tf::TensorTable* ModelTensor(int index) {
    if (index < 0 || size_t(index) >= graphIndex_.size()) return nullptr;
    return subGraph_.tensors()->Get(uint32_t(index));
  }

  std::string TensorName(int index) {
    const auto* t = ModelTensor(index);
    return t && t->name() ? "tensor " + std::to_string(index) + " '" + t->name()->str() + "'"
                          : "tensor " + std::to_string(index);
  }

  // Shapes of lower rank fill the trailing dimensions: a bias [C] is [1, 1, 1, C], a scalar
  // [1, 1, 1, 1].
  bool ModelShape(int index, Shape& shape) {
    // Expects a valid index, which callers check first. Dimensions are right-aligned into four: a
    // model shape [3, 5] becomes [1, 1, 3, 5], and a rank-0 scalar becomes [1, 1, 1, 1].
    const auto* dims = ModelTensor(index)->shape();
    if (!dims || dims->size() > 4) return Fail(TensorName(index) + " must have rank 0 to 4");
    int values[4] = {1, 1, 1, 1};
    const int offset = 4 - int(dims->size());
    for (uint32_t d = 0; d < dims->size(); ++d) {
      if (dims->Get(d) < 1) return Fail(TensorName(index) + " has an empty or dynamic dimension");
      values[offset + int(d)] = dims->Get(d);
    }
    shape = {values[0], values[1], values[2], values[3]};
    return true;
  }

  // Buffer 0 counts as no data, as do a buffer index out of range and an empty data vector. This
  // makes BufferData usable as a test of whether a tensor has stored values.
  const flatbuffers::Vector<uint8_t>* BufferData(int index) {
    const uint32_t buffer = ModelTensor(index)->buffer();
    const auto* buffers = model_.buffers();
    if (buffer == 0 || !buffers || buffer >= buffers->size()) return nullptr;
    const auto* data = buffers->Get(buffer)->data();
    return data && data->size() > 0 ? data : nullptr;
  }

  // The dense bytes of a constant in its own type: a densified tensor's, else its buffer's
  // unless the buffer holds sparse values.
  struct Bytes {
    const uint8_t* data = nullptr;
    size_t size = 0;
  };
  Bytes ConstantBytes(int index) {
    // Densified bytes come first: a DENSIFY output has no buffer of its own.
    if (!folded_[index].empty()) return {folded_[index].data(), folded_[index].size()};
    const auto* data = BufferData(index);
    // Sparse buffer bytes are not in dense order, so they count as absent here; only ReadDensify
    // reads them.
    if (!data || ModelTensor(index)->sparsity()) return {};
    return {data->data(), data->size()};
  }

  // A tensor of the model as a graph tensor: the activations the graph computes, and the
  // constants (dequantised or float32 in the file) with their values.
  int Use(int index) {
    // Creates the graph tensor once per model tensor. Any dequantised values are moved in, which
    // empties dequantized_[index]; from then on the tensor's constancy is read from the graph
    // tensor itself. The new tensor starts unwritten.
    if (graphIndex_[index] < 0) {
      Tensor tensor;
      tensor.name = ModelTensor(index)->name() ? ModelTensor(index)->name()->str() : std::string();
      if (!ModelShape(index, tensor.shape)) return -1;
      if (!dequantized_[index].empty()) tensor.values = std::move(dequantized_[index]);
      graphIndex_[index] = int(graph_.tensors.size());
      graph_.tensors.push_back(std::move(tensor));
      available_.push_back(false);
    }
    return graphIndex_[index];
  }

  // A tensor is constant if it has buffer bytes, pending dequantised values, densified bytes, or a
  // graph tensor already holding values. A DEQUANTIZE or DENSIFY output therefore counts as
  // constant even before it is used.
  bool IsConstant(int index) {
    return BufferData(index) || !dequantized_[index].empty() || !folded_[index].empty() ||
           (graphIndex_[index] >= 0 && graph_.tensors[graphIndex_[index]].IsConstant());
  }

  bool ValidIndex(int index) {
    if (ModelTensor(index)) return true;
    return Fail("tensor index " + std::to_string(index) + " out of range");
  }

  // An activation read by this operator: the input or an earlier operator's output.
  bool Activation(int index, int& graphTensor) {
    // Requires float32, no constant values, and, while an operator is being read, a graph tensor
    // already written by an earlier operator or being the input.
    if (!ValidIndex(index)) return false;
    if (ModelTensor(index)->type() != tf::TensorType::Float32) return Fail(TensorName(index) + " is not float32");
    if (IsConstant(index)) return Fail(TensorName(index) + " must not be a constant");
    graphTensor = Use(index);
    if (graphTensor < 0) return false;
    if (opIndex_ >= 0 && !available_[graphTensor]) return Fail(TensorName(index) + " is read before it is written");
    return true;
  }

  // A float32 constant: dequantised earlier, or stored as float32 in the file.
  bool Constant(int index, int& graphTensor) {
    if (!ValidIndex(index)) return false;
    // Values are read from bytes only on the first use of a tensor with no pending dequantised
    // values. A densified float32 tensor passes through ConstantBytes. A densified float16 one
    // fails the type check here, so it must go through DEQUANTIZE first.
    if (dequantized_[index].empty() && graphIndex_[index] < 0) {
      const Bytes data = ConstantBytes(index);
      Shape shape;
      if (!data.data || ModelTensor(index)->type() != tf::TensorType::Float32) {
        return Fail(TensorName(index) + " must be a dense float32 or float16 constant");
      }
      if (!ModelShape(index, shape)) return false;
      // Four bytes per float32 element: a [1, 1, 1, 16] bias needs 64 bytes.
      if (data.size != size_t(shape.Count()) * 4) return Fail(TensorName(index) + " has the wrong data size");
      dequantized_[index].resize(size_t(shape.Count()));
      std::memcpy(dequantized_[index].data(), data.data, data.size);
    }
    graphTensor = Use(index);
    if (graphTensor < 0) return false;
    // Catches a model tensor already used as an activation that is now read as a constant.
    if (!graph_.tensors[graphTensor].IsConstant()) return Fail(TensorName(index) + " must be a constant");
    // Constants count as written from their first use.
    available_[graphTensor] = true;
    return true;
  }

  bool Int32Constant(int index, std::vector<int32_t>& values) {
    if (!ValidIndex(index)) return false;
    const auto* data = BufferData(index);
    // The byte count must be a whole number of int32 values; the count is not checked against the
    // tensor's shape, and callers check it themselves.
    if (!data || ModelTensor(index)->type() != tf::TensorType::Int32 || data->size() % 4 != 0) {
      return Fail(TensorName(index) + " must be an int32 constant");
    }
    values.resize(data->size() / 4);
    std::memcpy(values.data(), data->data(), data->size());
    return true;
  }

  // Unlike Activation, the output is not yet marked written here; ReadOperator does that after the
  // whole operator checks, so a failed operator leaves it unwritten.
  bool Output(int index, int& graphTensor) {
    if (!ValidIndex(index)) return false;
    if (ModelTensor(index)->type() != tf::TensorType::Float32) return Fail(TensorName(index) + " is not float32");
    if (IsConstant(index)) return Fail(TensorName(index) + " must not be a constant");
    graphTensor = Use(index);
    if (graphTensor < 0) return false;
    // A second operator writing the same tensor is rejected.
    if (available_[graphTensor]) return Fail(TensorName(index) + " is written twice");
    return true;
  }

  bool Arity(const tf::OperatorTable& op, uint32_t inputs) {
    // Exactly `inputs` inputs and one output; readers index op.inputs() and op.outputs() only
    // after this passes.
    if (op.inputs() && op.inputs()->size() == inputs && op.outputs() && op.outputs()->size() == 1) return true;
    return Fail("expected " + std::to_string(inputs) + " inputs and one output");
  }

  // Any activation the format has: which ones run is the plan's to say.
  bool Fused(tf::Activation activation, Operation& operation) {
    switch (activation) {
      case tf::Activation::None: operation.activation = FusedActivation::None; return true;
      case tf::Activation::Relu: operation.activation = FusedActivation::Relu; return true;
      case tf::Activation::ReluN1To1: operation.activation = FusedActivation::ReluN1To1; return true;
      case tf::Activation::Relu6: operation.activation = FusedActivation::Relu6; return true;
      case tf::Activation::Tanh: operation.activation = FusedActivation::Tanh; return true;
      case tf::Activation::SignBit: operation.activation = FusedActivation::SignBit; return true;
    }
    return Fail("unknown fused activation " + std::to_string(int(activation)));
  }

  // Any stride the file holds: which ones run is the plan's to say.
  bool Stride(int strideH, int strideW, Operation& operation) {
    // Strides below 1 are rejected here because the SAME and VALID extents divide by them.
    if (strideH < 1 || strideW < 1) {
      return Fail("stride " + std::to_string(strideH) + "x" + std::to_string(strideW) + " is not positive");
    }
    operation.strideH = strideH;
    operation.strideW = strideW;
    return true;
  }

  bool Dilation(int dilationH, int dilationW, Operation& operation) {
    // Dilation below 1 is rejected because SpatialOutput multiplies the kernel span by it.
    if (dilationH < 1 || dilationW < 1) return Fail("dilation is not positive");
    operation.dilationH = dilationH;
    operation.dilationW = dilationW;
    return true;
  }

  bool Padding(tf::Padding padding, Operation& operation) {
    if (padding == tf::Padding::Same) operation.padding = network::Padding::Same;
    else if (padding == tf::Padding::Valid) operation.padding = network::Padding::Valid;
    else return Fail("unknown padding " + std::to_string(int(padding)));
    return true;
  }

  // An extent the operation computes, within what a shape holds.
  bool Extent(int64_t value, int& extent) {
    // Guards the narrowing to int for extents computed in 64 bits, such as a transposed
    // convolution's in * stride.
    if (value > INT32_MAX) return Fail("an extent of " + std::to_string(value) + " is larger than a tensor's may be");
    extent = int(value);
    return true;
  }

  bool ExpectShape(int tensor, const Shape& expected) {
    const Shape& actual = graph_.tensors[tensor].shape;
    // The shape computed from the inputs and options must equal the shape the file declares for
    // the output; any difference fails the operator.
    if (actual == expected) return true;
    return Fail("'" + graph_.tensors[tensor].name + "' is " + ShapeText(actual) + ", expected " + ShapeText(expected));
  }

  // By value: reading an output appends to the tensors and would leave a reference dangling.
  Shape ShapeOf(int tensor) const { return graph_.tensors[tensor].shape; }

  // Reads x, filter and bias; checks the bias against the filter's output channels.
  bool FilterInputs(const tf::OperatorTable& op, Operation& operation) {
    // The bias must be [1, 1, 1, O], where O is the filter's n for CONV_2D and the transposed
    // convolution ([O, KH, KW, I]) and its c for the depthwise filter ([1, KH, KW, C *
    // multiplier]).
    int x, filter, bias;
    if (!Arity(op, 3) || !Activation(op.inputs()->Get(0), x) || !Constant(op.inputs()->Get(1), filter) ||
        !Constant(op.inputs()->Get(2), bias)) {
      return false;
    }
    const int outChannels = operation.kind == OpKind::DepthwiseConv2D ? ShapeOf(filter).c : ShapeOf(filter).n;
    if (!ExpectShape(bias, {1, 1, 1, outChannels})) return false;
    operation.inputs = {x, filter, bias};
    return true;
  }

  bool SpatialOutput(const tf::OperatorTable& op, Operation& operation, const Shape& filter, int channels) {
    // `in` refers into graph_.tensors and is read only before Output, which may append a tensor
    // and move the vector.
    const Shape& in = ShapeOf(operation.inputs[0]);
    Shape out{1, 0, 0, channels};
    if (operation.padding == network::Padding::Same) {
      // SAME padding ignores the filter size and the dilation: the output is the input divided by
      // the stride, rounded up.
      out.h = SameExtent(in.h, operation.strideH);
      out.w = SameExtent(in.w, operation.strideW);
    } else {
      // A dilated filter spans (k - 1) * d + 1 pixels.
      out.h = ValidExtent(in.h, int64_t(filter.h - 1) * operation.dilationH + 1, operation.strideH);
      out.w = ValidExtent(in.w, int64_t(filter.w - 1) * operation.dilationW + 1, operation.strideW);
    }
    return Output(op.outputs()->Get(0), operation.output) && ExpectShape(operation.output, out);
  }

  bool ReadConv2D(const tf::OperatorTable& op, Operation& operation) {
    const auto* options = op.optionsAs<tf::Conv2DOptions>(tf::OptionsType::Conv2D);
    if (!options) return Fail("missing CONV_2D options");
    operation.kind = OpKind::Conv2D;
    if (!Fused(options->activation(), operation) || !Stride(options->strideH(), options->strideW(), operation) ||
        !Padding(options->padding(), operation) || !FilterInputs(op, operation)) {
      return false;
    }
    // Dilation is read after the inputs, so it fails with the operator's inputs already read.
    if (!Dilation(options->dilationH(), options->dilationW(), operation)) return false;
    const Shape& filter = ShapeOf(operation.inputs[1]);
    // The filter's last dimension is its input channels and must equal x's channels.
    if (filter.c != ShapeOf(operation.inputs[0]).c) return Fail("filter " + ShapeText(filter) + " does not match its input");
    return SpatialOutput(op, operation, filter, filter.n);
  }

  bool ReadDepthwiseConv2D(const tf::OperatorTable& op, Operation& operation) {
    const auto* options = op.optionsAs<tf::DepthwiseConv2DOptions>(tf::OptionsType::DepthwiseConv2D);
    if (!options) return Fail("missing DEPTHWISE_CONV_2D options");
    operation.kind = OpKind::DepthwiseConv2D;
    if (!Fused(options->activation(), operation) || !Stride(options->strideH(), options->strideW(), operation) ||
        !Padding(options->padding(), operation) || !FilterInputs(op, operation)) {
      return false;
    }
    if (!Dilation(options->dilationH(), options->dilationW(), operation)) return false;
    // The filter's channels are the input's times the multiplier; the option, when set, repeats it.
    const Shape filter = ShapeOf(operation.inputs[1]);
    const int channels = ShapeOf(operation.inputs[0]).c;
    // Input 8 channels with a filter of 16 gives multiplier 2. A filter of 12 fails the remainder
    // check, as does one of 4, because 4 % 8 is 4.
    const int multiplier = filter.c / channels;
    // An option of 0 is taken as unset; any other value must equal the multiplier the shapes
    // imply.
    if (filter.n != 1 || filter.c % channels != 0 ||
        (options->depthMultiplier() != 0 && options->depthMultiplier() != multiplier)) {
      return Fail("filter " + ShapeText(filter) + " does not match depth multiplier " +
                  std::to_string(options->depthMultiplier()) + " of " + std::to_string(channels) + " channels");
    }
    operation.depthMultiplier = multiplier;
    return SpatialOutput(op, operation, filter, filter.c);
  }

  // The custom operator's options are a plain struct of three int32: padding (1 same,
  // 2 valid), stride width, stride height.
  bool ReadTransposeConvBias(const tf::OperatorTable& op, Operation& operation) {
    operation.kind = OpKind::TransposeConvBias;
    const auto* blob = op.customOptions();
    // Three int32 fields take exactly 12 bytes; any other size fails.
    if (!blob || blob->size() != 12) return Fail("options must be 12 bytes");
    int32_t fields[3];
    // The fields are copied as int32 in host byte order, without alignment assumptions about the
    // blob.
    std::memcpy(fields, blob->data(), sizeof fields);
    if (fields[0] == 1) operation.padding = network::Padding::Same;
    else if (fields[0] == 2) operation.padding = network::Padding::Valid;
    else return Fail("unknown padding " + std::to_string(fields[0]));
    // fields[2] is the stride height and fields[1] the stride width, passed to Stride in that
    // order.
    if (!Stride(fields[2], fields[1], operation) || !FilterInputs(op, operation)) return false;
    const Shape in = ShapeOf(operation.inputs[0]);
    const Shape filter = ShapeOf(operation.inputs[1]);
    if (filter.c != in.c) return Fail("filter " + ShapeText(filter) + " does not match the input's channels");
    const bool same = operation.padding == network::Padding::Same;
    Shape out{1, 0, 0, filter.n};
    // SAME gives in * stride and VALID gives (in - 1) * stride + kernel: an input of 16 at stride
    // 2 gives 32 under SAME, and 34 under VALID with a kernel of 4.
    if (!Extent(same ? int64_t(in.h) * operation.strideH : int64_t(in.h - 1) * operation.strideH + filter.h, out.h) ||
        !Extent(same ? int64_t(in.w) * operation.strideW : int64_t(in.w - 1) * operation.strideW + filter.w, out.w)) {
      return false;
    }
    return Output(op.outputs()->Get(0), operation.output) && ExpectShape(operation.output, out);
  }

  bool ReadUnary(const tf::OperatorTable& op, OpKind kind, Operation& operation) {
    operation.kind = kind;
    int x;
    if (!Arity(op, 1) || !Activation(op.inputs()->Get(0), x)) return false;
    operation.inputs = {x};
    // Unary operators keep their input's shape.
    return Output(op.outputs()->Get(0), operation.output) && ExpectShape(operation.output, ShapeOf(x));
  }

  bool ReadElementwise(const tf::OperatorTable& op, OpKind kind, tf::OptionsType type, Operation& operation) {
    operation.kind = kind;
    const auto* options = op.optionsAs<tf::ElementwiseOptions>(type);
    // Options are optional here: without them the activation stays None.
    if (options && !Fused(options->activation(), operation)) return false;
    if (!Arity(op, 2)) return false;
    int operands[2];
    for (int i = 0; i < 2; ++i) {
      const int index = op.inputs()->Get(uint32_t(i));
      if (!ValidIndex(index)) return false;
      // Each operand may be a constant or an activation, whichever the model tensor is.
      if (!(IsConstant(index) ? Constant(index, operands[i]) : Activation(index, operands[i]))) return false;
    }
    // Each dimension alike, or 1 in one operand, which repeats along the other's.
    const Shape a = ShapeOf(operands[0]);
    const Shape b = ShapeOf(operands[1]);
    Shape out;
    // Dimensions broadcast one at a time: [1, 8, 8, 16] with [1, 1, 1, 16] gives [1, 8, 8, 16],
    // while [1, 8, 8, 16] with [1, 4, 8, 16] fails on the height.
    for (int axis = 0; axis < 4; ++axis) {
      const int p = ExtentAlong(a, axis), q = ExtentAlong(b, axis);
      if (p != q && p != 1 && q != 1) return Fail("operands " + ShapeText(a) + " and " + ShapeText(b) + " do not broadcast");
      Along(out, axis) = std::max(p, q);
    }
    operation.inputs = {operands[0], operands[1]};
    return Output(op.outputs()->Get(0), operation.output) && ExpectShape(operation.output, out);
  }

  // Axes count in the input's own rank (negative from the end); the graph numbers them in
  // its four dimensions. The output drops them, or keeps them as 1 with keep_dims.
  bool ReadMean(const tf::OperatorTable& op, Operation& operation) {
    operation.kind = OpKind::Mean;
    int x;
    std::vector<int32_t> axes;
    if (!Arity(op, 2) || !Activation(op.inputs()->Get(0), x) || !Int32Constant(op.inputs()->Get(1), axes)) return false;
    // The input's rank in the model, which the axes count in, not its four graph dimensions.
    const int rank = Rank(*ModelTensor(op.inputs()->Get(0)));
    bool reduced[4] = {false, false, false, false};
    for (int32_t axis : axes) {
      // Negative axes count from the end. For a rank-3 input [1, A, C], axis -1 is its own axis 2,
      // which is graph axis 3 (channels). A repeated axis just sets the same flag again.
      const int own = axis < 0 ? axis + rank : axis;
      if (own < 0 || own >= rank) return Fail("axis " + std::to_string(axis) + " is outside rank " + std::to_string(rank));
      reduced[own + 4 - rank] = true;
    }
    // Rebuilt by scanning d from 0 to 3, so the axes come out ascending and without repeats.
    operation.axes.clear();
    for (int d = 0; d < 4; ++d) {
      if (reduced[d]) operation.axes.push_back(d);
    }
    const auto* options = op.optionsAs<tf::ReducerOptions>(tf::OptionsType::Reducer);
    const bool keepDims = options && options->keepDims();
    const Shape in = ShapeOf(x);
    const int extents[4] = {in.n, in.h, in.w, in.c};
    std::vector<int> kept;
    // Only the input's own dimensions take part: [1, 8, 8, 16] averaged over {1, 2} keeps {1, 16}
    // and expects [1, 1, 1, 16], and with keep_dims keeps {1, 1, 1, 16}, the same shape.
    for (int d = 4 - rank; d < 4; ++d) {
      if (!reduced[d] || keepDims) kept.push_back(reduced[d] ? 1 : extents[d]);
    }
    int out[4] = {1, 1, 1, 1};
    for (size_t k = 0; k < kept.size(); ++k) out[4 - kept.size() + k] = kept[k];
    operation.inputs = {x};
    return Output(op.outputs()->Get(0), operation.output) &&
           ExpectShape(operation.output, {out[0], out[1], out[2], out[3]});
  }

  bool ReadAveragePool(const tf::OperatorTable& op, Operation& operation) {
    operation.kind = OpKind::AveragePool2D;
    const auto* options = op.optionsAs<tf::Pool2DOptions>(tf::OptionsType::Pool2D);
    if (!options) return Fail("missing AVERAGE_POOL_2D options");
    return ReadPoolWindow(op, *options, operation);
  }

  bool ReadResizeBilinear(const tf::OperatorTable& op, Operation& operation) {
    operation.kind = OpKind::ResizeBilinear;
    const auto* options = op.optionsAs<tf::ResizeBilinearOptions>(tf::OptionsType::ResizeBilinear);
    if (!options) return Fail("missing RESIZE_BILINEAR options");
    // The two modes exclude each other, so a file setting both fails here rather than choosing
    // one.
    if (options->alignCorners() && options->halfPixelCenters()) {
      return Fail("aligned corners and half-pixel centres exclude each other");
    }
    operation.alignCorners = options->alignCorners();
    operation.halfPixelCenters = options->halfPixelCenters();
    int x;
    std::vector<int32_t> size;
    if (!Arity(op, 2) || !Activation(op.inputs()->Get(0), x) || !Int32Constant(op.inputs()->Get(1), size)) return false;
    // The size operand is [height, width], both at least 1.
    if (size.size() != 2 || size[0] < 1 || size[1] < 1) return Fail("the size must be two positive values");
    operation.inputs = {x};
    return Output(op.outputs()->Get(0), operation.output) &&
           ExpectShape(operation.output, {1, size[0], size[1], ShapeOf(x).c});
  }

  // Float16 weights become a float32 constant under the DEQUANTIZE's output tensor.
  bool ReadDequantize(const tf::OperatorTable& op) {
    // Adds no operation: the values wait in dequantized_ under the output tensor until an operator
    // reads it as a constant and Use moves them into a graph tensor.
    if (!Arity(op, 1)) return false;
    const int from = op.inputs()->Get(0);
    const int to = op.outputs()->Get(0);
    if (!ValidIndex(from) || !ValidIndex(to)) return false;
    const Bytes data = ConstantBytes(from);
    Shape fromShape, toShape;
    // The source may also be a DENSIFY output, whose dense float16 bytes ConstantBytes returns
    // from folded_.
    if (!data.data || ModelTensor(from)->type() != tf::TensorType::Float16) {
      return Fail(TensorName(from) + " must be a dense float16 constant");
    }
    // The target must not already hold data of any kind or be a graph tensor, so one model tensor
    // never gets two sets of values.
    if (ModelTensor(to)->type() != tf::TensorType::Float32 || !IsNewTensor(to)) {
      return Fail(TensorName(to) + " must be a new float32 tensor");
    }
    if (!ModelShape(from, fromShape) || !ModelShape(to, toShape)) return false;
    // Two bytes per float16 element, and the shape must not change.
    if (fromShape != toShape || data.size != size_t(fromShape.Count()) * 2) {
      return Fail(TensorName(from) + " does not match its data or " + TensorName(to));
    }
    std::vector<float>& values = dequantized_[to];
    values.resize(size_t(fromShape.Count()));
    for (size_t i = 0; i < values.size(); ++i) {
      uint16_t half;
      std::memcpy(&half, data.data + 2 * i, 2);
      values[i] = HalfToFloat(half);
    }
    return true;
  }

  bool IsNewTensor(int index) {
    return !BufferData(index) && graphIndex_[index] < 0 && dequantized_[index].empty() && folded_[index].empty();
  }

  // One sparse index vector of a dimension as plain integers.
  bool IndexValues(tf::IndexVectorType type, const tf::Table* table, std::vector<int>& values) {
    // Widens any of the three index types to int; a missing vector, missing values or another type
    // returns false.
    values.clear();
    const auto copy = [&](const auto* vector) {
      if (!vector || !vector->values()) return false;
      for (auto v : *vector->values()) values.push_back(int(v));
      return true;
    };
    switch (type) {
      case tf::IndexVectorType::Int32: return copy(static_cast<const tf::IndexVector<int32_t>*>(table));
      case tf::IndexVectorType::Uint16: return copy(static_cast<const tf::IndexVector<uint16_t>*>(table));
      case tf::IndexVectorType::Uint8: return copy(static_cast<const tf::IndexVector<uint8_t>*>(table));
      default: return false;
    }
  }

  // Sparse weights become dense bytes of the same type under the DENSIFY's output tensor.
  // Dimensions are walked in storage order (no reordering, no blocks); a dense dimension
  // runs over its extent, a compressed one over the indices its segment lists.
  bool ReadDensify(const tf::OperatorTable& op) {
    if (!Arity(op, 1)) return false;
    const int from = op.inputs()->Get(0);
    const int to = op.outputs()->Get(0);
    if (!ValidIndex(from) || !ValidIndex(to)) return false;
    const auto* t = ModelTensor(from);
    const auto* sparsity = t->sparsity();
    const auto* data = BufferData(from);
    // Element size is 2 for float16 and 4 for float32; any other type gives 0 and is rejected.
    const int elementSize = t->type() == tf::TensorType::Float16 ? 2 : t->type() == tf::TensorType::Float32 ? 4 : 0;
    if (!sparsity || !data || elementSize == 0) return Fail(TensorName(from) + " must be a sparse float constant");
    if (ModelTensor(to)->type() != t->type() || !IsNewTensor(to)) {
      return Fail(TensorName(to) + " must be a new tensor of " + TensorName(from) + "'s type");
    }
    Shape fromShape, toShape;
    if (!ModelShape(from, fromShape) || !ModelShape(to, toShape)) return false;
    const int rank = Rank(*t);
    const auto* order = sparsity->traversalOrder();
    const auto* dims = sparsity->dimMetadata();
    // The traversal order must be the identity 0, 1, ..., rank - 1.
    bool plainOrder = order && int(order->size()) == rank;
    for (int d = 0; plainOrder && d < rank; ++d) plainOrder = order->Get(uint32_t(d)) == d;
    if (fromShape != toShape || !plainOrder || (sparsity->blockMap() && sparsity->blockMap()->size() > 0) ||
        !dims || int(dims->size()) != rank) {
      return Fail(TensorName(from) + ": only sparsity in storage order without blocks is supported");
    }
    std::vector<int> extent;
    for (int d = 0; d < rank; ++d) extent.push_back(t->shape()->Get(uint32_t(d)));

    std::vector<uint8_t>& dense = folded_[to];
    // Zero-filled, so positions the sparse data does not list stay 0.
    dense.assign(size_t(fromShape.Count()) * size_t(elementSize), 0);
    const size_t stored = data->size() / size_t(elementSize);
    std::vector<int> segments, indices;
    // (position in the stored order, dense offset) of each element reached so far, level by level.
    std::vector<std::pair<size_t, size_t>> level{{0, 0}}, next;
    for (int d = 0; d < rank; ++d) {
      const auto* dim = dims->Get(uint32_t(d));
      next.clear();
      if (dim->format() == tf::DimensionType::Dense) {
        if (dim->denseSize() != extent[size_t(d)]) return Fail(TensorName(from) + " has a dense size that is not its shape");
        for (const auto& [position, offset] : level) {
          for (int i = 0; i < extent[size_t(d)]; ++i) {
            // A dense dimension scales both the stored position and the dense offset by its
            // extent.
            next.push_back({position * size_t(extent[size_t(d)]) + size_t(i), offset * size_t(extent[size_t(d)]) + size_t(i)});
          }
        }
      } else {
        if (!IndexValues(dim->segmentsType(), dim->segments(), segments) ||
            !IndexValues(dim->indicesType(), dim->indices(), indices)) {
          return Fail(TensorName(from) + " lacks the index vectors of a compressed dimension");
        }
        for (const auto& [position, offset] : level) {
          // A compressed dimension's position selects a segment, which must lie within the
          // segments, be non-decreasing and end within the indices.
          if (position + 1 >= segments.size() || segments[position] > segments[position + 1] ||
              size_t(segments[position + 1]) > indices.size()) {
            return Fail(TensorName(from) + " has segments out of range");
          }
          for (int k = segments[position]; k < segments[position + 1]; ++k) {
            if (indices[size_t(k)] < 0 || indices[size_t(k)] >= extent[size_t(d)]) {
              return Fail(TensorName(from) + " has an index out of range");
            }
            // The stored position becomes the index's own slot k, while the dense offset moves to
            // the listed coordinate.
            next.push_back({size_t(k), offset * size_t(extent[size_t(d)]) + size_t(indices[size_t(k)])});
          }
        }
      }
      level.swap(next);
    }
    // Every stored value must have exactly one place, and the buffer must hold whole elements.
    if (level.size() != stored || data->size() % size_t(elementSize) != 0) {
      return Fail(TensorName(from) + " holds " + std::to_string(stored) + " values for " +
                  std::to_string(level.size()) + " places");
    }
    for (const auto& [position, offset] : level) {
      std::memcpy(dense.data() + offset * size_t(elementSize), data->data() + position * size_t(elementSize),
                  size_t(elementSize));
    }
    return true;
  }

  // A (before, after) pair for each of the input's dimensions, the trailing ones the graph's.
  bool ReadPad(const tf::OperatorTable& op, Operation& operation) {
    operation.kind = OpKind::Pad;
    int x;
    std::vector<int32_t> pads;
    if (!Arity(op, 2) || !Activation(op.inputs()->Get(0), x) || !Int32Constant(op.inputs()->Get(1), pads)) return false;
    const int rank = Rank(*ModelTensor(op.inputs()->Get(0)));
    // Two values, before and after, for each dimension of the input's own rank.
    if (int(pads.size()) != 2 * rank) return Fail("the padding needs two values for each of " + std::to_string(rank) + " dimensions");
    for (int32_t p : pads) {
      if (p < 0) return Fail("negative padding");
    }
    int pairs[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    // Right-aligned like shapes: a rank-3 input with pads {0, 0, 1, 1, 0, 0} fills pairs as {0, 0,
    // 0, 0, 1, 1, 0, 0}, padding the width by 1 on each side.
    std::copy(pads.begin(), pads.end(), pairs + 8 - pads.size());
    operation.padBatchBefore = pairs[0];
    operation.padBatchAfter = pairs[1];
    operation.padTop = pairs[2];
    operation.padBottom = pairs[3];
    operation.padLeft = pairs[4];
    operation.padRight = pairs[5];
    operation.padChannelsBefore = pairs[6];
    operation.padChannelsAfter = pairs[7];
    operation.inputs = {x};
    const Shape in = ShapeOf(x);
    Shape out;
    for (int axis = 0; axis < 4; ++axis) {
      // Each extent grows by its before and after, checked against int overflow.
      if (!Extent(int64_t(ExtentAlong(in, axis)) + pairs[2 * axis] + pairs[2 * axis + 1], Along(out, axis))) return false;
    }
    return Output(op.outputs()->Get(0), operation.output) && ExpectShape(operation.output, out);
  }

  bool ReadMaxPool(const tf::OperatorTable& op, Operation& operation) {
    operation.kind = OpKind::MaxPool2D;
    const auto* options = op.optionsAs<tf::Pool2DOptions>(tf::OptionsType::Pool2D);
    if (!options) return Fail("missing MAX_POOL_2D options");
    return ReadPoolWindow(op, *options, operation);
  }

  bool ReadPoolWindow(const tf::OperatorTable& op, const tf::Pool2DOptions& options, Operation& operation) {
    int x;
    if (!Fused(options.activation(), operation) || !Stride(options.strideH(), options.strideW(), operation) ||
        !Padding(options.padding(), operation) || !Arity(op, 1) || !Activation(op.inputs()->Get(0), x)) {
      return false;
    }
    // Stride, padding and the input are read before the window is checked.
    if (options.filterH() < 1 || options.filterW() < 1) return Fail("the window must not be empty");
    operation.kernelH = options.filterH();
    operation.kernelW = options.filterW();
    operation.inputs = {x};
    // The window acts as a filter with the operation's dilation, left at 1 for pools; the channels
    // pass through unchanged.
    return SpatialOutput(op, operation, {1, operation.kernelH, operation.kernelW, 1}, ShapeOf(x).c);
  }

  bool ReadDepthToSpace(const tf::OperatorTable& op, Operation& operation) {
    operation.kind = OpKind::DepthToSpace;
    const auto* options = op.optionsAs<tf::DepthToSpaceOptions>(tf::OptionsType::DepthToSpace);
    if (!options) return Fail("missing DEPTH_TO_SPACE options");
    int x;
    if (!Arity(op, 1) || !Activation(op.inputs()->Get(0), x)) return false;
    const int b = options->blockSize();
    const Shape& in = ShapeOf(x);
    // Each b x b block takes b * b channels: 16 channels at b 2 give 4 channels at twice the
    // height and width.
    if (b < 1 || in.c % (b * b) != 0) return Fail("block " + std::to_string(b) + " does not divide the channels");
    operation.blockSize = b;
    operation.inputs = {x};
    return Output(op.outputs()->Get(0), operation.output) &&
           ExpectShape(operation.output, {1, in.h * b, in.w * b, in.c / (b * b)});
  }

  bool ReadConcatenation(const tf::OperatorTable& op, Operation& operation) {
    operation.kind = OpKind::Concatenation;
    const auto* options = op.optionsAs<tf::ConcatenationOptions>(tf::OptionsType::Concatenation);
    if (!options) return Fail("missing CONCATENATION options");
    if (!Fused(options->activation(), operation)) return false;
    if (!op.inputs() || op.inputs()->size() < 1 || !op.outputs() || op.outputs()->size() != 1) {
      return Fail("expected inputs and one output");
    }
    const int out = op.outputs()->Get(0);
    if (!ValidIndex(out)) return false;
    // The axis counts in the output's own rank; trailing dimensions are the graph's.
    const int rank = Rank(*ModelTensor(out));
    // The axis counts in the output's own rank: for a rank-2 output [1, C], axis 1 (or -1) becomes
    // graph axis 3.
    const int axis = options->axis() < 0 ? options->axis() + rank : options->axis();
    if (axis < 0 || axis >= rank) return Fail("axis " + std::to_string(options->axis()) + " is outside rank " + std::to_string(rank));
    operation.axis = axis + 4 - rank;
    int along = 0;
    for (int index : *op.inputs()) {
      int x;
      if (!ValidIndex(index) || !(IsConstant(index) ? Constant(index, x) : Activation(index, x))) return false;
      operation.inputs.push_back(x);
      // Sums the inputs' extents along the axis to give the output's.
      along += ExtentAlong(ShapeOf(x), operation.axis);
    }
    // All other dimensions must match the first input's; zeroing the axis in both shapes compares
    // only them.
    Shape expected = ShapeOf(operation.inputs[0]);
    for (int x : operation.inputs) {
      Shape s = ShapeOf(x);
      Along(s, operation.axis) = 0;
      Shape e = expected;
      Along(e, operation.axis) = 0;
      if (s != e) return Fail("inputs " + ShapeText(ShapeOf(x)) + " and " + ShapeText(expected) + " do not concatenate");
    }
    Along(expected, operation.axis) = along;
    return Output(out, operation.output) && ExpectShape(operation.output, expected);
  }

  // The new shape is the output tensor's; the shape operand (or option) only repeats it.
  bool ReadReshape(const tf::OperatorTable& op, Operation& operation) {
    operation.kind = OpKind::Reshape;
    int x;
    // A second input, the shape operand, is allowed but not read, and not checked as a constant.
    if (!op.inputs() || op.inputs()->size() < 1 || op.inputs()->size() > 2 || !op.outputs() ||
        op.outputs()->size() != 1) {
      return Fail("expected one or two inputs and one output");
    }
    if (!Activation(op.inputs()->Get(0), x)) return false;
    operation.inputs = {x};
    if (!Output(op.outputs()->Get(0), operation.output)) return false;
    // Only the element count must match: [1, 8, 8, 4] to [1, 1, 64, 4] passes, and [1, 8, 8, 4] to
    // [1, 8, 8, 2] fails.
    if (ShapeOf(operation.output).Count() != ShapeOf(x).Count()) {
      return Fail("reshape from " + ShapeText(ShapeOf(x)) + " to " + ShapeText(ShapeOf(operation.output)) +
                  " changes the count");
    }
    return true;
  }

  bool ReadOperator(const tf::OperatorTable& op) {
    const auto* codes = model_.operatorCodes();
    // The opcode index must point into the model's operator codes.
    if (!codes || op.opcodeIndex() >= codes->size()) return Fail("operator code index out of range");
    const auto& code = *codes->Get(op.opcodeIndex());
    const int32_t builtin = code.builtinCode();
    const char* name = BuiltinName(builtin);
    // Set before the unsupported check, so the failure names the builtin code.
    opName_ = name ? name : "builtin " + std::to_string(builtin);
    if (!name) return Fail("operator not supported");

    Operation operation;
    bool ok = false;
    switch (tf::BuiltinOperator(builtin)) {
      // These two add no operation and mark nothing written; their outputs are constants taken
      // later by Constant.
      case tf::BuiltinOperator::Dequantize: return ReadDequantize(op);
      case tf::BuiltinOperator::Densify: return ReadDensify(op);
      case tf::BuiltinOperator::Pad: ok = ReadPad(op, operation); break;
      case tf::BuiltinOperator::MaxPool2D: ok = ReadMaxPool(op, operation); break;
      case tf::BuiltinOperator::DepthToSpace: ok = ReadDepthToSpace(op, operation); break;
      case tf::BuiltinOperator::Concatenation: ok = ReadConcatenation(op, operation); break;
      case tf::BuiltinOperator::Reshape: ok = ReadReshape(op, operation); break;
      case tf::BuiltinOperator::Conv2D: ok = ReadConv2D(op, operation); break;
      case tf::BuiltinOperator::DepthwiseConv2D: ok = ReadDepthwiseConv2D(op, operation); break;
      case tf::BuiltinOperator::Relu: ok = ReadUnary(op, OpKind::Relu, operation); break;
      case tf::BuiltinOperator::HardSwish: ok = ReadUnary(op, OpKind::HardSwish, operation); break;
      case tf::BuiltinOperator::Logistic: ok = ReadUnary(op, OpKind::Logistic, operation); break;
      case tf::BuiltinOperator::Mean: ok = ReadMean(op, operation); break;
      case tf::BuiltinOperator::AveragePool2D: ok = ReadAveragePool(op, operation); break;
      case tf::BuiltinOperator::Mul: ok = ReadElementwise(op, OpKind::Mul, tf::OptionsType::Mul, operation); break;
      case tf::BuiltinOperator::Add: ok = ReadElementwise(op, OpKind::Add, tf::OptionsType::Add, operation); break;
      case tf::BuiltinOperator::ResizeBilinear: ok = ReadResizeBilinear(op, operation); break;
      case tf::BuiltinOperator::Custom: {
        const std::string custom = code.customCode() ? code.customCode()->str() : std::string();
        opName_ = "custom " + custom;
        // Only the transposed convolution with bias is supported among custom operators.
        if (custom != kTransposeConvBias) return Fail("operator not supported");
        ok = ReadTransposeConvBias(op, operation);
        break;
      }
    }
    if (!ok) return false;
    // The output is marked written only after every check passed, and the operation is appended in
    // file order.
    available_[operation.output] = true;
    graph_.operations.push_back(std::move(operation));
    return true;
  }

  const tf::Model& model_;
  const tf::SubGraph& subGraph_;
  Graph& graph_;
  std::string& error_;
  std::vector<int> graphIndex_;                 // per model tensor: its graph tensor, or -1
  std::vector<std::vector<float>> dequantized_; // per model tensor: constant values not yet taken
  std::vector<std::vector<uint8_t>> folded_;    // per model tensor: densified bytes, its own type
  std::vector<bool> available_;                 // per graph tensor: written or constant so far
  // -1 while no operator is being read, which stops Fail adding a prefix and Activation checking
  // for an earlier write.
  int opIndex_ = -1;
  std::string opName_;
};

}  // namespace

// The graph is cleared on entry and again on failure, so the caller never sees a partly read
// graph.
bool ReadModel(const unsigned char* bytes, std::size_t size, Graph& graph, std::string& error,
               const std::vector<std::string>& outputs) {
  graph = Graph();
  // A flatbuffer needs at least its 4-byte root offset and 4-byte file identifier, and the
  // verifier cannot check buffers at or above the library's size limit.
  if (!bytes || size < 8 || size >= FLATBUFFERS_MAX_BUFFER_SIZE) {
    error = "not a model file: size " + std::to_string(size);
    return false;
  }
  flatbuffers::Verifier verifier(bytes, size);
  // Checks the identifier and bounds before any table is read; every later access relies on this.
  if (!verifier.VerifyBuffer<tf::Model>(tf::kFileIdentifier)) {
    error = "not a valid TFLite model file (the flatbuffer does not verify)";
    return false;
  }
  const auto* model = flatbuffers::GetRoot<tf::Model>(bytes);
  if (model->version() != kFormatVersion) {
    error = "unsupported model format version " + std::to_string(model->version());
    return false;
  }
  if (!model->subGraphs() || model->subGraphs()->size() != 1) {
    error = "the model must have exactly one subgraph";
    return false;
  }
  Reader reader(*model, *model->subGraphs()->Get(0), graph, error);
  if (!reader.Read(outputs)) {
    graph = Graph();
    return false;
  }
  return true;
}

}  // namespace vyr::network
