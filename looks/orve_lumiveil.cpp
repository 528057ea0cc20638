/*
 * Configures the light-body look entirely in its constructor. It turns on effect state, declares
 * ten parameters under the "Look" group in the order the host will number them, and marks one as
 * the volume parameter. It then hands its shader text, mask mode and debris row to the framework.
 */
#include "looks/orve_lumiveil.h"

#include "framework/debris/debris_material.h"
#include "glsl/kLumiveilLook.h"

ORVE_Lumiveil::ORVE_Lumiveil() {
  // The light-body shading runs in the memory, at half the output size, once per frame.
  EnableState(0.5f, 1);

  AddParam(std::make_shared<ffglqs::ParamOption>(
      "Palette",
      std::vector<std::string>{"Blue Green", "Magenta Yellow", "Blue Red", "Blue Magenta", "Pink Cyan"}, 0,
      "Look"));
  AddParam(std::make_shared<ffglqs::ParamRange>("Glow", 0.0f, 1.5f, 0.8f, "Look"));
  AddParam(std::make_shared<ffglqs::ParamRange>("Trail", 0.0f, 1.5f, 0.12f, "Look"));
  AddParam(std::make_shared<ffglqs::ParamRange>("Depth", 0.0f, 1.0f, 0.7f, "Look"));
  AddParam(std::make_shared<ffglqs::ParamRange>("Detail", 0.0f, 1.0f, 0.6f, "Look"));
  AddParam(std::make_shared<ffglqs::ParamRange>("Stars", 0.0f, 1.0f, 0.5f, "Look"));
  AddParam(std::make_shared<ffglqs::ParamRange>("Bg", 0.0f, 1.0f, 1.0f, "Look"));
  AddParam(std::make_shared<ffglqs::ParamRange>("Cycle", 0.0f, 1.0f, 0.0f, "Look"));
  AddParam(std::make_shared<ffglqs::ParamRange>("Volume_3D", 0.0f, 1.0f, 0.0f, "Look"));
  AddParam(std::make_shared<ffglqs::ParamRange>("Mix", 0.0f, 1.0f, 1.0f, "Look"));

  // Refers to the parameter by the exact string it was added with above; renaming it there needs
  // the same change here.
  SetVolumeParameter("Volume_3D");
  // "Auto" debris under this look is "Sparks".
  SetupEffect(vyr::glsl::kLumiveilLook, true, vyr::debris::kSparksRow, vyr::kMaskFromAlpha);
}
