#pragma once
// Building and reading the FFMixed values that cross plugMain. Numbers travel in the low
// 32 bits with the upper half zeroed, so a side that reads the whole word as a pointer sees
// exactly NULL or 0xFFFFFFFF; floats travel as their bit pattern.
#include <cstring>

#include "kit/FFGL.h"

namespace ffgl {

inline FFMixed MixedNumber(uint32_t value) {
  FFMixed mixed;
  mixed.PointerValue = nullptr;
  mixed.UIntValue = value;
  return mixed;
}

inline FFMixed MixedPointer(const void* pointer) {
  FFMixed mixed;
  mixed.PointerValue = const_cast<void*>(pointer);
  return mixed;
}

inline FFMixed MixedFloat(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return MixedNumber(bits);
}

inline float FloatOf(FFMixed mixed) {
  float value;
  std::memcpy(&value, &mixed.UIntValue, sizeof value);
  return value;
}

}  // namespace ffgl
