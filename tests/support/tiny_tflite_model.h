#pragma once
// A model file of one 1x1 convolution (input [1, 4, 4, 3], float16 weights behind
// DEQUANTIZE), built with flatbuffers so that each field the reader checks can be set to
// what it refuses.
#include <cstdint>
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

}  // namespace vyr::test
