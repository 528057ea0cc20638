#pragma once
// IEEE 754 half precision (the model files' weights) to single precision.
#include <cstdint>

namespace vyr::network {

float HalfToFloat(uint16_t half);

}  // namespace vyr::network
