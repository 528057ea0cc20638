/*
 * Builds small TensorFlow Lite model files in memory with FlatBuffers, shaped to exercise a model
 * reader. BuildTinyConvModel writes one convolution over a 1x4x4x3 input whose filter and bias
 * reach it through Dequantize and, optionally, Densify operators, with flags selecting variants.
 * BuildTinyOperatorModel writes a single operator whose option fields, constants and code are
 * chosen field by field through TinyOperatorModel. Both builders create every vector and string
 * before opening the table that refers to it, since a FlatBufferBuilder cannot build nested
 * objects inside an open table. Each finished buffer carries the TFLite file identifier and is
 * copied out.
 */
#include "tests/support/tiny_tflite_model.h"

#include <cstring>

#include "network/model/tflite_tables.h"

namespace vyr::test {

namespace tf = network::tflite;
using flatbuffers::FlatBufferBuilder;
using flatbuffers::Offset;

namespace {

template <typename T>
std::vector<uint8_t> Bytes(const std::vector<T>& values) {
  // Copies the values' bytes in host order; for example, two floats become 8 bytes.
  std::vector<uint8_t> bytes(values.size() * sizeof(T));
  std::memcpy(bytes.data(), values.data(), bytes.size());
  return bytes;
}

Offset<tf::Buffer> MakeBuffer(FlatBufferBuilder& fbb, const std::vector<uint8_t>& bytes) {
  // Empty bytes give a Buffer with no data field, the form used for tensors without constant
  // contents.
  const auto data = bytes.empty() ? Offset<flatbuffers::Vector<uint8_t>>() : fbb.CreateVector(bytes);
  const auto start = fbb.StartTable();
  if (!bytes.empty()) fbb.AddOffset(tf::Buffer::kData, data);
  return Offset<tf::Buffer>(fbb.EndTable(start));
}

Offset<tf::TensorTable> MakeTensor(FlatBufferBuilder& fbb, const std::vector<int32_t>& shape, tf::TensorType type,
                                   uint32_t buffer, const std::string& name,
                                   Offset<tf::SparsityParameters> sparsity = 0) {
  const auto shapeVector = fbb.CreateVector(shape);
  const auto nameString = fbb.CreateString(name);
  const auto start = fbb.StartTable();
  if (!sparsity.IsNull()) fbb.AddOffset(tf::TensorTable::kSparsity, sparsity);
  fbb.AddOffset(tf::TensorTable::kShape, shapeVector);
  // The builder skips a value equal to the given default unless defaults are forced. Here, type 0
  // and buffer 0 are therefore left to the reader's defaults.
  fbb.AddElement<int8_t>(tf::TensorTable::kType, int8_t(type), 0);
  fbb.AddElement<uint32_t>(tf::TensorTable::kBuffer, buffer, 0);
  fbb.AddOffset(tf::TensorTable::kName, nameString);
  return Offset<tf::TensorTable>(fbb.EndTable(start));
}

Offset<tf::OperatorTable> MakeOperator(FlatBufferBuilder& fbb, uint32_t opcode, const std::vector<int32_t>& inputs,
                                       const std::vector<int32_t>& outputs, uint8_t optionsType,
                                       flatbuffers::uoffset_t options) {
  const auto in = fbb.CreateVector(inputs);
  const auto out = fbb.CreateVector(outputs);
  const auto start = fbb.StartTable();
  fbb.AddElement<uint32_t>(tf::OperatorTable::kOpcodeIndex, opcode, 0);
  fbb.AddOffset(tf::OperatorTable::kInputs, in);
  fbb.AddOffset(tf::OperatorTable::kOutputs, out);
  fbb.AddElement<uint8_t>(tf::OperatorTable::kOptionsType, optionsType, 0);
  if (options) fbb.AddOffset(tf::OperatorTable::kOptions, Offset<void>(options));
  return Offset<tf::OperatorTable>(fbb.EndTable(start));
}

// Dense outer dimensions, the last one compressed: one row per outer element.
Offset<tf::SparsityParameters> MakeSparsity(FlatBufferBuilder& fbb, const std::vector<int32_t>& shape,
                                            const std::vector<uint8_t>& segments, const std::vector<uint8_t>& indices) {
  // Wraps a uint8 vector in the one-field table used for index vectors; its raw offset later goes
  // into a union field.
  const auto indexVector = [&](const std::vector<uint8_t>& values) {
    const auto vector = fbb.CreateVector(values);
    const auto start = fbb.StartTable();
    fbb.AddOffset(tf::IndexVector<uint8_t>::kValues, vector);
    return fbb.EndTable(start);
  };
  std::vector<Offset<tf::DimensionMetadata>> dims;
  for (size_t d = 0; d < shape.size(); ++d) {
    // Outer dimensions are dense and carry their size; only the last is compressed, with segments
    // giving each row's range in indices. With shape {1,1,1,3}, segments {0, n} make one row of n
    // stored entries whose indices pick among the 3 columns.
    const bool last = d + 1 == shape.size();
    // Created before StartTable, because nested objects cannot be built while this dimension's
    // table is open.
    const auto segmentTable = last ? indexVector(segments) : 0;
    const auto indexTable = last ? indexVector(indices) : 0;
    const auto start = fbb.StartTable();
    fbb.AddElement<int8_t>(tf::DimensionMetadata::kFormat, int8_t(last ? 1 : 0), 0);
    if (!last) fbb.AddElement<int32_t>(tf::DimensionMetadata::kDenseSize, shape[d], 0);
    if (last) {
      fbb.AddElement<uint8_t>(tf::DimensionMetadata::kSegmentsType, uint8_t(tf::IndexVectorType::Uint8), 0);
      fbb.AddOffset(tf::DimensionMetadata::kSegments, Offset<void>(segmentTable));
      fbb.AddElement<uint8_t>(tf::DimensionMetadata::kIndicesType, uint8_t(tf::IndexVectorType::Uint8), 0);
      fbb.AddOffset(tf::DimensionMetadata::kIndices, Offset<void>(indexTable));
    }
    dims.push_back(Offset<tf::DimensionMetadata>(fbb.EndTable(start)));
  }
  // Identity traversal order: 0, 1, …, rank-1.
  std::vector<int32_t> order(shape.size());
  for (size_t d = 0; d < order.size(); ++d) order[d] = int32_t(d);
  const auto orderVector = fbb.CreateVector(order);
  const auto dimVector = fbb.CreateVector(dims);
  const auto start = fbb.StartTable();
  fbb.AddOffset(tf::SparsityParameters::kTraversalOrder, orderVector);
  fbb.AddOffset(tf::SparsityParameters::kDimMetadata, dimVector);
  return Offset<tf::SparsityParameters>(fbb.EndTable(start));
}

Offset<tf::OperatorCode> MakeCode(FlatBufferBuilder& fbb, int32_t builtin, const std::string& custom) {
  const auto customString = custom.empty() ? Offset<flatbuffers::String>() : fbb.CreateString(custom);
  const auto start = fbb.StartTable();
  // The builtin goes into both the int8 small code field and the int32 code field.
  fbb.AddElement<int8_t>(tf::OperatorCode::kSmallBuiltinCode, int8_t(builtin), 0);
  if (!custom.empty()) fbb.AddOffset(tf::OperatorCode::kCustomCode, customString);
  fbb.AddElement<int32_t>(tf::OperatorCode::kBuiltinCode, builtin, 0);
  return Offset<tf::OperatorCode>(fbb.EndTable(start));
}

}  // namespace

std::vector<uint8_t> BuildTinyConvModel(const TinyConvModel& model) {
  FlatBufferBuilder fbb;
  // Tensor indices in the order the tensors are created below; kFilterSparse exists only when
  // sparseFilter is set.
  enum Tensors { kInput, kFilterHalf, kFilter, kBiasHalf, kBias, kOutput, kFilterSparse };
  const std::vector<uint16_t> filterHalf(std::begin(kTinyFilterHalf), std::end(kTinyFilterHalf));
  const std::vector<uint8_t> filterBytes =
      model.shortFloat32Filter ? Bytes(std::vector<float>{0.5f, -2.0f}) : std::vector<uint8_t>();

  std::vector<Offset<tf::Buffer>> buffers = {
      MakeBuffer(fbb, {}),  // buffer 0 is the empty one by convention
      MakeBuffer(fbb, Bytes(filterHalf)),
      MakeBuffer(fbb, Bytes(std::vector<uint16_t>{kTinyBiasHalf})),
      MakeBuffer(fbb, filterBytes),
      MakeBuffer(fbb, Bytes(std::vector<uint16_t>(std::begin(kTinySparseFilterHalf), std::end(kTinySparseFilterHalf)))),
  };
  std::vector<Offset<tf::TensorTable>> tensors = {
      MakeTensor(fbb, {1, 4, 4, 3}, tf::TensorType::Float32, 0, "input"),
      MakeTensor(fbb, {1, 1, 1, 3}, tf::TensorType::Float16, model.sparseFilter ? 0 : 1, "filter_f16"),
      MakeTensor(fbb, {1, 1, 1, 3}, tf::TensorType::Float32, model.shortFloat32Filter ? 3 : 0, "filter"),
      MakeTensor(fbb, {1}, tf::TensorType::Float16, 2, "bias_f16"),
      MakeTensor(fbb, {1}, tf::TensorType::Float32, 0, "bias"),
      MakeTensor(fbb, model.outputShape, tf::TensorType::Float32, 0, "output"),
  };
  if (model.sparseFilter) {
    // The count of stored entries, used as the single row's end segment.
    const uint8_t stored = uint8_t(model.sparseIndices.size());
    tensors.push_back(MakeTensor(fbb, {1, 1, 1, 3}, tf::TensorType::Float16, 4, "filter_sparse",
                                 MakeSparsity(fbb, {1, 1, 1, 3}, {0, stored}, model.sparseIndices)));
  }

  // Option fields equal to their defaults (0, or 1 for dilation) are not written, so such values
  // exercise the reader's defaults.
  const auto optionsStart = fbb.StartTable();
  fbb.AddElement<int8_t>(tf::Conv2DOptions::kPadding, model.padding, 0);
  fbb.AddElement<int32_t>(tf::Conv2DOptions::kStrideW, model.strideW, 0);
  fbb.AddElement<int32_t>(tf::Conv2DOptions::kStrideH, model.strideH, 0);
  fbb.AddElement<int8_t>(tf::Conv2DOptions::kActivation, model.activation, 0);
  fbb.AddElement<int32_t>(tf::Conv2DOptions::kDilationW, model.dilation, 1);
  fbb.AddElement<int32_t>(tf::Conv2DOptions::kDilationH, model.dilation, 1);
  const auto options = fbb.EndTable(optionsStart);

  std::vector<Offset<tf::OperatorTable>> operators;
  // Opcode indices refer to the codes below: 0 Dequantize, 1 the model's operator, 2 Densify. The
  // operators run in dependency order: sparse filter to half filter to float filter, then bias,
  // then the convolution.
  if (model.sparseFilter) operators.push_back(MakeOperator(fbb, 2, {kFilterSparse}, {kFilterHalf}, 0, 0));
  if (!model.shortFloat32Filter) operators.push_back(MakeOperator(fbb, 0, {kFilterHalf}, {kFilter}, 0, 0));
  operators.push_back(MakeOperator(fbb, 0, {kBiasHalf}, {kBias}, 0, 0));
  // readsItsOutput makes the convolution take its own output tensor as its input instead of the
  // graph input.
  operators.push_back(MakeOperator(fbb, 1, {model.readsItsOutput ? kOutput : kInput, kFilter, kBias}, {kOutput},
                                   model.optionsType, options));
  const std::vector<Offset<tf::OperatorCode>> codes = {
      MakeCode(fbb, int32_t(tf::BuiltinOperator::Dequantize), ""),
      MakeCode(fbb, model.builtinCode, model.customCode),
      MakeCode(fbb, int32_t(tf::BuiltinOperator::Densify), ""),
  };

  const auto tensorVector = fbb.CreateVector(tensors);
  const auto inputs = fbb.CreateVector(std::vector<int32_t>{kInput});
  const auto outputs = fbb.CreateVector(std::vector<int32_t>{kOutput});
  const auto operatorVector = fbb.CreateVector(operators);
  const auto name = fbb.CreateString("tiny");
  const auto subGraphStart = fbb.StartTable();
  fbb.AddOffset(tf::SubGraph::kTensors, tensorVector);
  fbb.AddOffset(tf::SubGraph::kInputs, inputs);
  fbb.AddOffset(tf::SubGraph::kOutputs, outputs);
  fbb.AddOffset(tf::SubGraph::kOperators, operatorVector);
  fbb.AddOffset(tf::SubGraph::kName, name);
  const auto subGraph = Offset<tf::SubGraph>(fbb.EndTable(subGraphStart));

  const auto codeVector = fbb.CreateVector(codes);
  const auto subGraphs = fbb.CreateVector(std::vector<Offset<tf::SubGraph>>{subGraph});
  const auto bufferVector = fbb.CreateVector(buffers);
  const auto modelStart = fbb.StartTable();
  // Schema version 3, with the identifier written by Finish.
  fbb.AddElement<uint32_t>(tf::Model::kVersion, 3, 0);
  fbb.AddOffset(tf::Model::kOperatorCodes, codeVector);
  fbb.AddOffset(tf::Model::kSubGraphs, subGraphs);
  fbb.AddOffset(tf::Model::kBuffers, bufferVector);
  fbb.Finish(Offset<tf::Model>(fbb.EndTable(modelStart)), tf::kFileIdentifier);
  return std::vector<uint8_t>(fbb.GetBufferPointer(), fbb.GetBufferPointer() + fbb.GetSize());
}

// Replaces the field with the same slot, or appends a new one, and returns *this so that calls
// chain.
TinyOperatorModel& TinyOperatorModel::Set(uint16_t slot, int32_t value, int bytes) {
  for (Field& field : options) {
    if (field.slot == slot) {
      field = {slot, value, bytes};
      return *this;
    }
  }
  options.push_back({slot, value, bytes});
  return *this;
}

std::vector<uint8_t> BuildTinyOperatorModel(const TinyOperatorModel& model) {
  FlatBufferBuilder fbb;
  fbb.ForceDefaults(true);  // an option set to its default value is still written
  // The element count of a shape; an empty shape gives 1.
  const auto count = [](const std::vector<int32_t>& shape) {
    int32_t n = 1;
    for (int32_t d : shape) n *= d;
    return size_t(n);
  };
  std::vector<Offset<tf::Buffer>> buffers = {MakeBuffer(fbb, {})};
  // Tensor 0 is the input and tensor 1 the output; the constants below take indices from 2 on.
  std::vector<Offset<tf::TensorTable>> tensors = {MakeTensor(fbb, {1, 4, 4, 3}, tf::TensorType::Float32, 0, "input"),
                                                  MakeTensor(fbb, model.outputShape, tf::TensorType::Float32, 0, "output")};
  std::vector<int32_t> inputs = {0};
  // inputTwice lists the graph input twice among the operator's inputs.
  if (model.inputTwice) inputs.push_back(0);
  // Each constant gets a new buffer, a tensor on that buffer and a place in the operator's inputs,
  // in call order: parameters, filter, bias.
  const auto constant = [&](const std::vector<int32_t>& shape, tf::TensorType type, const std::vector<uint8_t>& bytes,
                            const std::string& name) {
    buffers.push_back(MakeBuffer(fbb, bytes));
    tensors.push_back(MakeTensor(fbb, shape, type, uint32_t(buffers.size() - 1), name));
    inputs.push_back(int32_t(tensors.size() - 1));
  };
  if (!model.intShape.empty()) constant(model.intShape, tf::TensorType::Int32, Bytes(model.intValues), "parameters");
  if (model.filterShape) {
    // The filter is filled with 0.5 and the bias with 0.25; a bias is added only alongside a
    // filter.
    constant(*model.filterShape, tf::TensorType::Float32, Bytes(std::vector<float>(count(*model.filterShape), 0.5f)),
             "filter");
    if (model.biasChannels > 0) {
      constant({model.biasChannels}, tf::TensorType::Float32,
               Bytes(std::vector<float>(size_t(model.biasChannels), 0.25f)), "bias");
    }
  }

  const auto start = fbb.StartTable();
  // One-byte fields are written as int8 and every other size as int32, each at its own vtable
  // slot.
  for (const TinyOperatorModel::Field& field : model.options) {
    if (field.bytes == 1) {
      fbb.AddElement<int8_t>(field.slot, int8_t(field.value), 0);
    } else {
      fbb.AddElement<int32_t>(field.slot, field.value, 0);
    }
  }
  // The options table is built even when unused; it is referenced only when optionsType is
  // nonzero.
  const auto options = fbb.EndTable(start);
  const auto customOptions = fbb.CreateVector(model.customOptions);
  const auto in = fbb.CreateVector(inputs);
  const auto out = fbb.CreateVector(std::vector<int32_t>{1});
  // No opcode index is added, so the operator reads index 0, the only code.
  const auto operatorStart = fbb.StartTable();
  fbb.AddOffset(tf::OperatorTable::kInputs, in);
  fbb.AddOffset(tf::OperatorTable::kOutputs, out);
  fbb.AddElement<uint8_t>(tf::OperatorTable::kOptionsType, model.optionsType, 0);
  if (model.optionsType != 0) fbb.AddOffset(tf::OperatorTable::kOptions, Offset<void>(options));
  // Custom options are written only when given, as a byte vector.
  if (!model.customOptions.empty()) fbb.AddOffset(tf::OperatorTable::kCustomOptions, customOptions);
  const auto op = Offset<tf::OperatorTable>(fbb.EndTable(operatorStart));

  const auto tensorVector = fbb.CreateVector(tensors);
  const auto graphInputs = fbb.CreateVector(std::vector<int32_t>{0});
  const auto graphOutputs = fbb.CreateVector(std::vector<int32_t>{1});
  const auto operatorVector = fbb.CreateVector(std::vector<Offset<tf::OperatorTable>>{op});
  const auto subGraphStart = fbb.StartTable();
  fbb.AddOffset(tf::SubGraph::kTensors, tensorVector);
  fbb.AddOffset(tf::SubGraph::kInputs, graphInputs);
  fbb.AddOffset(tf::SubGraph::kOutputs, graphOutputs);
  fbb.AddOffset(tf::SubGraph::kOperators, operatorVector);
  const auto subGraph = Offset<tf::SubGraph>(fbb.EndTable(subGraphStart));

  const auto codeVector = fbb.CreateVector(std::vector<Offset<tf::OperatorCode>>{MakeCode(fbb, model.builtinCode, model.customCode)});
  const auto subGraphs = fbb.CreateVector(std::vector<Offset<tf::SubGraph>>{subGraph});
  const auto bufferVector = fbb.CreateVector(buffers);
  const auto modelStart = fbb.StartTable();
  fbb.AddElement<uint32_t>(tf::Model::kVersion, 3, 0);
  fbb.AddOffset(tf::Model::kOperatorCodes, codeVector);
  fbb.AddOffset(tf::Model::kSubGraphs, subGraphs);
  fbb.AddOffset(tf::Model::kBuffers, bufferVector);
  fbb.Finish(Offset<tf::Model>(fbb.EndTable(modelStart)), tf::kFileIdentifier);
  return std::vector<uint8_t>(fbb.GetBufferPointer(), fbb.GetBufferPointer() + fbb.GetSize());
}

}  // namespace vyr::test
