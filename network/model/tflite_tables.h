/*
 * Read-only views over a TFLite model buffer, with no copying: Model holds the operator codes,
 * subgraphs and buffers. A SubGraph holds tensors and operators. An operator names its opcode by
 * index into Model::operatorCodes() and its tensors by index into SubGraph::tensors(). A tensor
 * names its data by index into Model::buffers(). Each view's Verify checks its own scalars and
 * offsets and then calls Verify on the tables it points to, so verifying the root Model walks
 * every reachable table. The accessors do no bounds checks of their own, so they are meant for use
 * only after that walk succeeds, and none of the indices between tables is checked here.
 */
#pragma once
// The few tables of a TFLite model file that the reader needs, as flatbuffers Table views.
// Field numbers follow the format's documented declaration order (a field's vtable slot is
// 4 + 2 * its number); fields the reader never uses are left out. Each view verifies its own
// fields so that flatbuffers::Verifier walks the whole file before anything is read.
#include <algorithm>
#include <cstdint>

#include <flatbuffers/flatbuffers.h>

namespace vyr::network::tflite {

using flatbuffers::Offset;
using flatbuffers::String;
using flatbuffers::Table;
using flatbuffers::Vector;
using flatbuffers::Verifier;
using flatbuffers::voffset_t;

// The first two voffset_t entries of a flatbuffers vtable hold the vtable and table sizes, hence
// the 4. For example, field 0 maps to slot 4 and field 6 (TensorTable's sparsity) maps to slot 16.
constexpr voffset_t Slot(int fieldNumber) { return voffset_t(4 + 2 * fieldNumber); }

// Four characters plus the terminating null. A flatbuffers file identifier is the four bytes that
// follow the root offset.
constexpr const char kFileIdentifier[] = "TFL3";

// Any stored byte converts to this enum without error, so values not named here (such as an 8-bit
// integer type) survive as unnamed enumerators. A tensor whose type field is absent reads as
// Float32, because the default is 0.
enum class TensorType : int8_t { Float32 = 0, Float16 = 1, Int32 = 2 };

// Only the codes the reader handles are named. builtinCode() values outside this list still
// convert, because the underlying type is fixed, and so must be compared against these names
// rather than assumed valid.
enum class BuiltinOperator : int32_t {
  Add = 0,
  AveragePool2D = 1,
  Concatenation = 2,
  Conv2D = 3,
  DepthwiseConv2D = 4,
  DepthToSpace = 5,
  Dequantize = 6,
  Logistic = 14,
  MaxPool2D = 17,
  Mul = 18,
  Relu = 19,
  Reshape = 22,
  ResizeBilinear = 23,
  Custom = 32,
  Pad = 34,
  Mean = 40,
  HardSwish = 117,
  Densify = 124,
};
// Codes past this are stored only in the 32-bit field added later.
constexpr int32_t kLastSmallBuiltinCode = 127;

// The union type tag stored beside Operator's options table.
enum class OptionsType : uint8_t {
  // Tag 0 means no options table. VerifyOptions then hands a null pointer to VerifyTable, which
  // accepts it.
  None = 0,
  Conv2D = 1,
  DepthwiseConv2D = 2,
  Pool2D = 5,
  Concatenation = 10,
  // ADD and MUL both read their options through ElementwiseOptions, since each carries only an
  // activation.
  Add = 11,
  ResizeBilinear = 15,
  Reshape = 17,
  Mul = 21,
  // MEAN's options arrive under this tag and are read through ReducerOptions.
  Reducer = 27,
  DepthToSpace = 94,
};

// Same is also what an absent padding field reads as, since every view defaults it to 0.
enum class Padding : int8_t { Same = 0, Valid = 1 };
// Every value is named so that a fused activation can be reported exactly as stored, including
// ones no pass may run.
enum class Activation : int8_t { None = 0, Relu = 1, ReluN1To1 = 2, Relu6 = 3, Tanh = 4, SignBit = 5 };

// VerifyVector checks that the offset array lies inside the buffer, and VerifyVectorOfTables then
// runs T::Verify on each element, which is how verification descends. A null vector passes both
// checks, so callers still have to test for null.
template <typename T>
bool VerifyTables(Verifier& v, const Vector<Offset<T>>* tables) {
  return v.VerifyVector(tables) && v.VerifyVectorOfTables(tables);
}

// A tensor's buffer() index selects one of these. data() is null when the field is absent, which
// verification allows.
struct Buffer : Table {
  enum : voffset_t { kData = Slot(0) };
  const Vector<uint8_t>* data() const { return GetPointer<const Vector<uint8_t>*>(kData); }
  bool Verify(Verifier& v) const {
    return VerifyTableStart(v) && VerifyOffset(v, kData) && v.VerifyVector(data()) && v.EndTable();
  }
};

// The index vectors of a sparse dimension: a union of three integer widths.
enum class IndexVectorType : uint8_t { None = 0, Int32 = 1, Uint16 = 2, Uint8 = 3 };

// A single view serves all three index widths of the union, with T choosing uint8_t, uint16_t or
// int32_t elements.
template <typename T>
struct IndexVector : Table {
  enum : voffset_t { kValues = Slot(0) };
  const Vector<T>* values() const { return GetPointer<const Vector<T>*>(kValues); }
  bool Verify(Verifier& v) const {
    return VerifyTableStart(v) && VerifyOffset(v, kValues) && v.VerifyVector(values()) && v.EndTable();
  }
};

enum class DimensionType : int8_t { Dense = 0, SparseCsr = 1 };

// A union takes two field numbers: its type tag, then its table.
struct DimensionMetadata : Table {
  enum : voffset_t {
    kFormat = Slot(0),
    kDenseSize = Slot(1),
    kSegmentsType = Slot(2),
    kSegments = Slot(3),
    kIndicesType = Slot(4),
    kIndices = Slot(5),
  };
  // An absent format field reads as Dense, because the default is 0.
  DimensionType format() const { return DimensionType(GetField<int8_t>(kFormat, 0)); }
  int32_t denseSize() const { return GetField<int32_t>(kDenseSize, 0); }
  IndexVectorType segmentsType() const { return IndexVectorType(GetField<uint8_t>(kSegmentsType, 0)); }
  IndexVectorType indicesType() const { return IndexVectorType(GetField<uint8_t>(kIndicesType, 0)); }
  const Table* segments() const { return GetPointer<const Table*>(kSegments); }
  const Table* indices() const { return GetPointer<const Table*>(kIndices); }
  // Each union tag is verified before the next check reads it through segmentsType() or
  // indicesType(), so the && order is what makes reading the tag safe.
  bool Verify(Verifier& v) const {
    return VerifyTableStart(v) && VerifyField<int8_t>(v, kFormat, 1) && VerifyField<int32_t>(v, kDenseSize, 4) &&
           VerifyField<uint8_t>(v, kSegmentsType, 1) && VerifyOffset(v, kSegments) &&
           VerifyIndexVector(v, segmentsType(), segments()) && VerifyField<uint8_t>(v, kIndicesType, 1) &&
           VerifyOffset(v, kIndices) && VerifyIndexVector(v, indicesType(), indices()) && v.EndTable();
  }
  // The tag picks the element width the table is verified with. A null table under a non-None tag
  // still passes, because VerifyTable accepts null.
  static bool VerifyIndexVector(Verifier& v, IndexVectorType type, const Table* table) {
    switch (type) {
      case IndexVectorType::None: return true;
      case IndexVectorType::Int32: return v.VerifyTable(static_cast<const IndexVector<int32_t>*>(table));
      case IndexVectorType::Uint16: return v.VerifyTable(static_cast<const IndexVector<uint16_t>*>(table));
      case IndexVectorType::Uint8: return v.VerifyTable(static_cast<const IndexVector<uint8_t>*>(table));
    }
    // A tag outside the four named values ends up here and is verified with the 8-bit layout.
    return v.VerifyTable(static_cast<const IndexVector<uint8_t>*>(table));
  }
};

// dimMetadata is verified element by element through VerifyTables. traversalOrder and blockMap are
// checked only as int32 vectors that lie in bounds.
struct SparsityParameters : Table {
  enum : voffset_t { kTraversalOrder = Slot(0), kBlockMap = Slot(1), kDimMetadata = Slot(2) };
  const Vector<int32_t>* traversalOrder() const { return GetPointer<const Vector<int32_t>*>(kTraversalOrder); }
  const Vector<int32_t>* blockMap() const { return GetPointer<const Vector<int32_t>*>(kBlockMap); }
  const Vector<Offset<DimensionMetadata>>* dimMetadata() const {
    return GetPointer<const Vector<Offset<DimensionMetadata>>*>(kDimMetadata);
  }
  bool Verify(Verifier& v) const {
    return VerifyTableStart(v) && VerifyOffset(v, kTraversalOrder) && v.VerifyVector(traversalOrder()) &&
           VerifyOffset(v, kBlockMap) && v.VerifyVector(blockMap()) && VerifyOffset(v, kDimMetadata) &&
           VerifyTables(v, dimMetadata()) && v.EndTable();
  }
};

// Field numbers 4 and 5 are never read, which is why sparsity sits at field 6 (slot 16).
struct TensorTable : Table {
  enum : voffset_t { kShape = Slot(0), kType = Slot(1), kBuffer = Slot(2), kName = Slot(3), kSparsity = Slot(6) };
  const Vector<int32_t>* shape() const { return GetPointer<const Vector<int32_t>*>(kShape); }
  TensorType type() const { return TensorType(GetField<int8_t>(kType, 0)); }
  // This indexes Model::buffers(), and nothing here checks it against that vector's size. An
  // absent field reads as 0.
  uint32_t buffer() const { return GetField<uint32_t>(kBuffer, 0); }
  const String* name() const { return GetPointer<const String*>(kName); }
  const SparsityParameters* sparsity() const { return GetPointer<const SparsityParameters*>(kSparsity); }
  bool Verify(Verifier& v) const {
    return VerifyTableStart(v) && VerifyOffset(v, kShape) && v.VerifyVector(shape()) &&
           VerifyField<int8_t>(v, kType, 1) && VerifyField<uint32_t>(v, kBuffer, 4) &&
           VerifyOffset(v, kName) && v.VerifyString(name()) && VerifyOffset(v, kSparsity) &&
           v.VerifyTable(sparsity()) && v.EndTable();
  }
};

// Options tables: scalars only, each field verified by its view.
struct Conv2DOptions : Table {
  // Absent strides read as 0, while absent dilations read as 1, so a file that omits dilation
  // still gets an undilated convolution.
  enum : voffset_t { kPadding = Slot(0), kStrideW = Slot(1), kStrideH = Slot(2), kActivation = Slot(3), kDilationW = Slot(4), kDilationH = Slot(5) };
  Padding padding() const { return Padding(GetField<int8_t>(kPadding, 0)); }
  int32_t strideW() const { return GetField<int32_t>(kStrideW, 0); }
  int32_t strideH() const { return GetField<int32_t>(kStrideH, 0); }
  Activation activation() const { return Activation(GetField<int8_t>(kActivation, 0)); }
  int32_t dilationW() const { return GetField<int32_t>(kDilationW, 1); }
  int32_t dilationH() const { return GetField<int32_t>(kDilationH, 1); }
  bool Verify(Verifier& v) const {
    return VerifyTableStart(v) && VerifyField<int8_t>(v, kPadding, 1) && VerifyField<int32_t>(v, kStrideW, 4) &&
           VerifyField<int32_t>(v, kStrideH, 4) && VerifyField<int8_t>(v, kActivation, 1) &&
           VerifyField<int32_t>(v, kDilationW, 4) && VerifyField<int32_t>(v, kDilationH, 4) && v.EndTable();
  }
};

struct DepthwiseConv2DOptions : Table {
  enum : voffset_t { kPadding = Slot(0), kStrideW = Slot(1), kStrideH = Slot(2), kDepthMultiplier = Slot(3), kActivation = Slot(4), kDilationW = Slot(5), kDilationH = Slot(6) };
  Padding padding() const { return Padding(GetField<int8_t>(kPadding, 0)); }
  int32_t strideW() const { return GetField<int32_t>(kStrideW, 0); }
  int32_t strideH() const { return GetField<int32_t>(kStrideH, 0); }
  // An absent depth multiplier reads as 0, not 1.
  int32_t depthMultiplier() const { return GetField<int32_t>(kDepthMultiplier, 0); }
  Activation activation() const { return Activation(GetField<int8_t>(kActivation, 0)); }
  int32_t dilationW() const { return GetField<int32_t>(kDilationW, 1); }
  int32_t dilationH() const { return GetField<int32_t>(kDilationH, 1); }
  bool Verify(Verifier& v) const {
    return VerifyTableStart(v) && VerifyField<int8_t>(v, kPadding, 1) && VerifyField<int32_t>(v, kStrideW, 4) &&
           VerifyField<int32_t>(v, kStrideH, 4) && VerifyField<int32_t>(v, kDepthMultiplier, 4) &&
           VerifyField<int8_t>(v, kActivation, 1) && VerifyField<int32_t>(v, kDilationW, 4) &&
           VerifyField<int32_t>(v, kDilationH, 4) && v.EndTable();
  }
};

struct Pool2DOptions : Table {
  // Filter sizes, like strides, default to 0 when absent.
  enum : voffset_t { kPadding = Slot(0), kStrideW = Slot(1), kStrideH = Slot(2), kFilterW = Slot(3), kFilterH = Slot(4), kActivation = Slot(5) };
  Padding padding() const { return Padding(GetField<int8_t>(kPadding, 0)); }
  int32_t strideW() const { return GetField<int32_t>(kStrideW, 0); }
  int32_t strideH() const { return GetField<int32_t>(kStrideH, 0); }
  int32_t filterW() const { return GetField<int32_t>(kFilterW, 0); }
  int32_t filterH() const { return GetField<int32_t>(kFilterH, 0); }
  Activation activation() const { return Activation(GetField<int8_t>(kActivation, 0)); }
  bool Verify(Verifier& v) const {
    return VerifyTableStart(v) && VerifyField<int8_t>(v, kPadding, 1) && VerifyField<int32_t>(v, kStrideW, 4) &&
           VerifyField<int32_t>(v, kStrideH, 4) && VerifyField<int32_t>(v, kFilterW, 4) &&
           VerifyField<int32_t>(v, kFilterH, 4) && VerifyField<int8_t>(v, kActivation, 1) && v.EndTable();
  }
};

// The options of ADD and MUL: only a fused activation.
struct ElementwiseOptions : Table {
  enum : voffset_t { kActivation = Slot(0) };
  Activation activation() const { return Activation(GetField<int8_t>(kActivation, 0)); }
  bool Verify(Verifier& v) const {
    return VerifyTableStart(v) && VerifyField<int8_t>(v, kActivation, 1) && v.EndTable();
  }
};

struct ResizeBilinearOptions : Table {
  // Fields 0 and 1 are never read, so alignCorners is field 2 (slot 8). Each flag is stored as one
  // byte, and any nonzero byte counts as true.
  enum : voffset_t { kAlignCorners = Slot(2), kHalfPixelCenters = Slot(3) };
  bool alignCorners() const { return GetField<uint8_t>(kAlignCorners, 0) != 0; }
  bool halfPixelCenters() const { return GetField<uint8_t>(kHalfPixelCenters, 0) != 0; }
  bool Verify(Verifier& v) const {
    return VerifyTableStart(v) && VerifyField<uint8_t>(v, kAlignCorners, 1) &&
           VerifyField<uint8_t>(v, kHalfPixelCenters, 1) && v.EndTable();
  }
};

struct ConcatenationOptions : Table {
  enum : voffset_t { kAxis = Slot(0), kActivation = Slot(1) };
  // The axis is returned exactly as stored, including negative values.
  int32_t axis() const { return GetField<int32_t>(kAxis, 0); }
  Activation activation() const { return Activation(GetField<int8_t>(kActivation, 0)); }
  bool Verify(Verifier& v) const {
    return VerifyTableStart(v) && VerifyField<int32_t>(v, kAxis, 4) && VerifyField<int8_t>(v, kActivation, 1) &&
           v.EndTable();
  }
};

struct ReshapeOptions : Table {
  enum : voffset_t { kNewShape = Slot(0) };
  // Null when the field is absent, which Verify allows.
  const Vector<int32_t>* newShape() const { return GetPointer<const Vector<int32_t>*>(kNewShape); }
  bool Verify(Verifier& v) const {
    return VerifyTableStart(v) && VerifyOffset(v, kNewShape) && v.VerifyVector(newShape()) && v.EndTable();
  }
};

struct DepthToSpaceOptions : Table {
  enum : voffset_t { kBlockSize = Slot(0) };
  // An absent block size reads as 0.
  int32_t blockSize() const { return GetField<int32_t>(kBlockSize, 0); }
  bool Verify(Verifier& v) const {
    return VerifyTableStart(v) && VerifyField<int32_t>(v, kBlockSize, 4) && v.EndTable();
  }
};

struct ReducerOptions : Table {
  enum : voffset_t { kKeepDims = Slot(0) };
  // Stored as one byte, and any nonzero value means true.
  bool keepDims() const { return GetField<uint8_t>(kKeepDims, 0) != 0; }
  bool Verify(Verifier& v) const {
    return VerifyTableStart(v) && VerifyField<uint8_t>(v, kKeepDims, 1) && v.EndTable();
  }
};

// Options of a type the reader does not know: only their place is verified.
struct UnknownOptions : Table {
  // Only the table header and its vtable are checked. Because none of its fields are
  // bounds-checked, options of an unlisted tag must not be read through any other view.
  bool Verify(Verifier& v) const { return VerifyTableStart(v) && v.EndTable(); }
};

// opcodeIndex() indexes Model::operatorCodes(), and the inputs and outputs are indices into the
// owning SubGraph's tensors(). Nothing here checks any of them against those vectors.
struct OperatorTable : Table {
  enum : voffset_t {
    kOpcodeIndex = Slot(0),
    kInputs = Slot(1),
    kOutputs = Slot(2),
    kOptionsType = Slot(3),
    kOptions = Slot(4),
    kCustomOptions = Slot(5),
  };
  uint32_t opcodeIndex() const { return GetField<uint32_t>(kOpcodeIndex, 0); }
  const Vector<int32_t>* inputs() const { return GetPointer<const Vector<int32_t>*>(kInputs); }
  const Vector<int32_t>* outputs() const { return GetPointer<const Vector<int32_t>*>(kOutputs); }
  OptionsType optionsType() const { return OptionsType(GetField<uint8_t>(kOptionsType, 0)); }
  // The options table if its tag is `type`, else null.
  template <typename T>
  const T* optionsAs(OptionsType type) const {
    // Testing the tag ensures a table is read only through the view VerifyOptions checked it with.
    // For example, optionsAs<Pool2DOptions>(OptionsType::Pool2D) on an operator tagged Conv2D
    // returns null.
    return optionsType() == type ? GetPointer<const T*>(kOptions) : nullptr;
  }
  const Vector<uint8_t>* customOptions() const {
    return GetPointer<const Vector<uint8_t>*>(kCustomOptions);
  }
  // The options tag is verified before VerifyOptions switches on it. Moving VerifyOptions earlier
  // in the chain would read an unchecked byte.
  bool Verify(Verifier& v) const {
    return VerifyTableStart(v) && VerifyField<uint32_t>(v, kOpcodeIndex, 4) &&
           VerifyOffset(v, kInputs) && v.VerifyVector(inputs()) && VerifyOffset(v, kOutputs) &&
           v.VerifyVector(outputs()) && VerifyField<uint8_t>(v, kOptionsType, 1) &&
           VerifyOffset(v, kOptions) && VerifyOptions(v) &&
           VerifyOffset(v, kCustomOptions) && v.VerifyVector(customOptions()) && v.EndTable();
  }
  bool VerifyOptions(Verifier& v) const;
};

// Each known tag verifies its table with the view optionsAs will later return. The default branch
// covers None, where the pointer is null and passes, and any unlisted tag, which gets only the
// header check in UnknownOptions.
inline bool OperatorTable::VerifyOptions(Verifier& v) const {
  switch (optionsType()) {
    case OptionsType::Conv2D: return v.VerifyTable(optionsAs<Conv2DOptions>(OptionsType::Conv2D));
    case OptionsType::DepthwiseConv2D:
      return v.VerifyTable(optionsAs<DepthwiseConv2DOptions>(OptionsType::DepthwiseConv2D));
    case OptionsType::Pool2D: return v.VerifyTable(optionsAs<Pool2DOptions>(OptionsType::Pool2D));
    case OptionsType::Add: return v.VerifyTable(optionsAs<ElementwiseOptions>(OptionsType::Add));
    case OptionsType::Mul: return v.VerifyTable(optionsAs<ElementwiseOptions>(OptionsType::Mul));
    case OptionsType::ResizeBilinear:
      return v.VerifyTable(optionsAs<ResizeBilinearOptions>(OptionsType::ResizeBilinear));
    case OptionsType::Reducer: return v.VerifyTable(optionsAs<ReducerOptions>(OptionsType::Reducer));
    case OptionsType::Concatenation:
      return v.VerifyTable(optionsAs<ConcatenationOptions>(OptionsType::Concatenation));
    case OptionsType::Reshape: return v.VerifyTable(optionsAs<ReshapeOptions>(OptionsType::Reshape));
    case OptionsType::DepthToSpace:
      return v.VerifyTable(optionsAs<DepthToSpaceOptions>(OptionsType::DepthToSpace));
    default: return v.VerifyTable(GetPointer<const UnknownOptions*>(kOptions));
  }
}

struct OperatorCode : Table {
  // Field 2 is never read, so the 32-bit builtin code is field 3 (slot 10).
  enum : voffset_t { kSmallBuiltinCode = Slot(0), kCustomCode = Slot(1), kBuiltinCode = Slot(3) };
  // Older writers fill only the 8-bit field, newer ones both: the larger value is the code.
  int32_t builtinCode() const {
    // For example, if an older file stores 3 in the 8-bit field and has no 32-bit field, the
    // result is max(3, 0) = 3. If a newer file stores 150 in the 32-bit field, no int8 value can
    // exceed 127, so 150 wins.
    return std::max<int32_t>(GetField<int8_t>(kSmallBuiltinCode, 0), GetField<int32_t>(kBuiltinCode, 0));
  }
  const String* customCode() const { return GetPointer<const String*>(kCustomCode); }
  bool Verify(Verifier& v) const {
    return VerifyTableStart(v) && VerifyField<int8_t>(v, kSmallBuiltinCode, 1) &&
           VerifyOffset(v, kCustomCode) && v.VerifyString(customCode()) &&
           VerifyField<int32_t>(v, kBuiltinCode, 4) && v.EndTable();
  }
};

// inputs() and outputs() index tensors(). outputs() is also the order the model's outputs appear
// in.
struct SubGraph : Table {
  enum : voffset_t { kTensors = Slot(0), kInputs = Slot(1), kOutputs = Slot(2), kOperators = Slot(3), kName = Slot(4) };
  const Vector<Offset<TensorTable>>* tensors() const {
    return GetPointer<const Vector<Offset<TensorTable>>*>(kTensors);
  }
  const Vector<int32_t>* inputs() const { return GetPointer<const Vector<int32_t>*>(kInputs); }
  const Vector<int32_t>* outputs() const { return GetPointer<const Vector<int32_t>*>(kOutputs); }
  const Vector<Offset<OperatorTable>>* operators() const {
    return GetPointer<const Vector<Offset<OperatorTable>>*>(kOperators);
  }
  const String* name() const { return GetPointer<const String*>(kName); }
  bool Verify(Verifier& v) const {
    return VerifyTableStart(v) && VerifyOffset(v, kTensors) && VerifyTables(v, tensors()) &&
           VerifyOffset(v, kInputs) && v.VerifyVector(inputs()) && VerifyOffset(v, kOutputs) &&
           v.VerifyVector(outputs()) && VerifyOffset(v, kOperators) &&
           VerifyTables(v, operators()) && VerifyOffset(v, kName) && v.VerifyString(name()) &&
           v.EndTable();
  }
};

// The root table. Calling its Verify inside flatbuffers::Verifier reaches every operator code,
// subgraph, tensor, operator, options table and buffer through the nested Verify calls. version()
// is read but never checked here.
struct Model : Table {
  enum : voffset_t { kVersion = Slot(0), kOperatorCodes = Slot(1), kSubGraphs = Slot(2), kDescription = Slot(3), kBuffers = Slot(4) };
  uint32_t version() const { return GetField<uint32_t>(kVersion, 0); }
  const Vector<Offset<OperatorCode>>* operatorCodes() const {
    return GetPointer<const Vector<Offset<OperatorCode>>*>(kOperatorCodes);
  }
  const Vector<Offset<SubGraph>>* subGraphs() const {
    return GetPointer<const Vector<Offset<SubGraph>>*>(kSubGraphs);
  }
  const String* description() const { return GetPointer<const String*>(kDescription); }
  const Vector<Offset<Buffer>>* buffers() const {
    return GetPointer<const Vector<Offset<Buffer>>*>(kBuffers);
  }
  // An absent vector or string passes verification, so a model with no subgraphs or buffers still
  // verifies, and readers must test for null.
  bool Verify(Verifier& v) const {
    return VerifyTableStart(v) && VerifyField<uint32_t>(v, kVersion, 4) &&
           VerifyOffset(v, kOperatorCodes) && VerifyTables(v, operatorCodes()) &&
           VerifyOffset(v, kSubGraphs) && VerifyTables(v, subGraphs()) &&
           VerifyOffset(v, kDescription) && v.VerifyString(description()) &&
           VerifyOffset(v, kBuffers) && VerifyTables(v, buffers()) && v.EndTable();
  }
};

}  // namespace vyr::network::tflite
