#pragma once
// The values a host puts into and reads out of plugMain's FFMixed, written here rather than
// taken from the kit, so that an encoding fault in the kit's own helpers shows up as a
// wrong answer to this host instead of being matched by the same fault. Numbers travel in
// the low 32 bits with the upper half zero; floats as their bit pattern.
#include <cstdint>
#include <cstring>

#include "kit/FFGL.h"

namespace vyr::host {

inline FFMixed NumberArgument(uint32_t value) {
  FFMixed mixed;
  mixed.PointerValue = nullptr;  // clears the upper half on 64-bit hosts
  mixed.UIntValue = value;
  return mixed;
}

inline FFMixed PointerArgument(const void* pointer) {
  FFMixed mixed;
  mixed.PointerValue = const_cast<void*>(pointer);
  return mixed;
}

inline FFMixed FloatArgument(float value) {
  uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return NumberArgument(bits);
}

inline float FloatFromBits(uint32_t bits) {
  float value = 0.0f;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

}  // namespace vyr::host
