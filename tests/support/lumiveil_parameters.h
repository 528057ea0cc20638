#pragma once
// The twenty-five parameters a host must see on VyrLumiveil, in order: the look's ten, then
// the framework's fifteen, each under the heading the VJ guide uses. Expected values for the
// tests, written out once.
#include <cstdint>
#include <string>
#include <vector>

#include "kit/FFGL.h"

namespace vyr::test {

struct ExpectedParam {
  const char* name;
  const char* displayName;
  const char* group;  // the heading a host lists it under
  uint32_t type;
  float min, max, defaultValue;
  std::vector<std::string> labels;  // option parameters
};

inline const std::vector<ExpectedParam> kLumiveilParams = {
    {"Palette", "Palette", "Look", FF_TYPE_OPTION, 0, 4, 0,
     {"Blue Green", "Magenta Yellow", "Blue Red", "Blue Magenta", "Pink Cyan"}},
    {"Glow", "Glow", "Look", FF_TYPE_STANDARD, 0, 1.5f, 0.8f, {}},
    {"Trail", "Trail", "Look", FF_TYPE_STANDARD, 0, 1.5f, 0.12f, {}},
    {"Depth", "Depth", "Look", FF_TYPE_STANDARD, 0, 1, 0.7f, {}},
    {"Detail", "Detail", "Look", FF_TYPE_STANDARD, 0, 1, 0.6f, {}},
    {"Stars", "Stars", "Look", FF_TYPE_STANDARD, 0, 1, 0.5f, {}},
    {"Bg", "Bg", "Look", FF_TYPE_STANDARD, 0, 1, 1.0f, {}},
    {"Cycle", "Cycle", "Look", FF_TYPE_STANDARD, 0, 1, 0.0f, {}},
    {"Volume_3D", "Volume 3D", "Look", FF_TYPE_STANDARD, 0, 1, 0.0f, {}},
    {"Mix", "Mix", "Look", FF_TYPE_STANDARD, 0, 1, 1.0f, {}},
    {"Motion_Mode", "Motion Mode", "Motion Reveal", FF_TYPE_OPTION, 0, 1, 0, {"No Motion", "Motion"}},
    {"Motion", "Motion", "Motion Reveal", FF_TYPE_STANDARD, 0, 1, 1.0f, {}},
    {"Motion_Sens", "Motion Sens", "Motion Reveal", FF_TYPE_STANDARD, 0, 1, 0.6f, {}},
    {"Motion_Decay", "Motion Decay", "Motion Reveal", FF_TYPE_STANDARD, 0, 0.99f, 0.92f, {}},
    {"Studio_3D", "Studio 3D", "Relief", FF_TYPE_STANDARD, 0, 1, 0.0f, {}},
    {"Debris", "Debris", "Debris", FF_TYPE_STANDARD, 0, 1, 0.35f, {}},
    {"Collide", "Collide", "Debris", FF_TYPE_STANDARD, 0, 1, 1.0f, {}},
    {"Ground", "Ground", "Debris", FF_TYPE_STANDARD, 0, 1, 1.0f, {}},
    {"Material", "Material", "Debris", FF_TYPE_OPTION, 0, 11, 0,
     {"None", "Auto", "Fragment", "Solid", "Leaf Paper", "Water", "Viscous", "Gas Fire", "Light", "Sparks",
      "Sand Dust", "Digital"}},
    {"Edge_Smooth", "Edge Smooth", "Mask", FF_TYPE_STANDARD, 0, 1, 0.8f, {}},
    {"Inertia", "Inertia", "Debris", FF_TYPE_STANDARD, 0, 2, 1.0f, {}},
    {"Scope", "Scope", "Mask", FF_TYPE_OPTION, 0, 1, 1, {"Full Frame", "Person"}},
    {"Mask_Source", "Mask Source", "Mask", FF_TYPE_OPTION, 0, 1, 0, {"Alpha (VyrAlpha)", "Luma Key"}},
    {"Luma_Key", "Luma Key", "Mask", FF_TYPE_STANDARD, 0, 1, 0.12f, {}},
    {"Render_Scale", "Render Scale", "Performance", FF_TYPE_OPTION, 0, 3, 0, {"Auto", "Full", "75%", "50%"}},
};

// The look's own parameters come first; the framework's follow from this index.
constexpr size_t kLumiveilLookParamCount = 10;

}  // namespace vyr::test
