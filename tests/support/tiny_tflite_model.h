#pragma once
// A model file of one 1x1 convolution (input [1, 4, 4, 3], float16 weights behind
// DEQUANTIZE), built with flatbuffers so that each field the reader checks can be set to
// what it refuses.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vyr::test {

struct TinyConvModel {
  int32_t builtinCode = 3;   // CONV_2D
  std::string customCode;    // with builtin code 32 (CUSTOM)
  uint8_t optionsType = 1;   // Conv2DOptions
  int8_t padding = 1;        // VALID
  int32_t strideW = 1, strideH = 1, dilation = 1;
  int8_t activation = 0;
  std::vector<int32_t> outputShape{1, 4, 4, 1};
  // Filter stored as float32 with one value short, instead of float16 behind DEQUANTIZE.
  bool shortFloat32Filter = false;
  // The convolution reads its own output tensor as its input.
  bool readsItsOutput = false;
  // The float16 filter stored sparse behind DENSIFY: kTinySparseFilterHalf at the input
  // channels kTinySparseIndices (compressed rows on the last dimension), zero elsewhere.
  bool sparseFilter = false;
  std::vector<uint8_t> sparseIndices{0, 2};
};

// Filter values and bias as the float16 bits the file holds (exact in float32).
inline constexpr uint16_t kTinyFilterHalf[3] = {0x3800, 0xC000, 0x3400};  // 0.5, -2, 0.25
inline constexpr uint16_t kTinyBiasHalf = 0x3E00;                          // 1.5
inline constexpr uint16_t kTinySparseFilterHalf[2] = {0xBC00, 0x4200};      // -1, 3

std::vector<uint8_t> BuildTinyConvModel(const TinyConvModel& model);

// A model file of any one operator on a float32 input [1, 4, 4, 3], with the options each
// field at a time, so that every variant the format allows can be written. The operator
// reads the input (twice for `inputTwice`), then the int32 constant (axes, paddings, a
// size), the float32 filter (or any float operand) and its bias, each when given.
struct TinyOperatorModel {
  int32_t builtinCode = 0;
  std::string customCode;  // with builtin code 32 (CUSTOM)
  uint8_t optionsType = 0;
  struct Field {
    uint16_t slot;  // the options table's field offset (tflite_tables.h)
    int32_t value;
    int bytes;      // 1 or 4
  };
  std::vector<Field> options;
  std::vector<uint8_t> customOptions;
  bool inputTwice = false;
  std::vector<int32_t> intShape, intValues;  // none when empty
  // None when unset, a scalar when empty; every weight 0.5.
  std::optional<std::vector<int32_t>> filterShape;
  int32_t biasChannels = 0;                  // none when 0
  std::vector<int32_t> outputShape{1, 4, 4, 3};

  // Sets an option field, replacing the one at the same slot.
  TinyOperatorModel& Set(uint16_t slot, int32_t value, int bytes);
};

std::vector<uint8_t> BuildTinyOperatorModel(const TinyOperatorModel& model);

}  // namespace vyr::test
