#pragma once
// Texture units fixed for the main, pre and memory programs; each binds the subset it uses.
// Units 2, 7, 13 and 14 are free. Internal passes use units 0 to 3 in input order.
#include "framework/gpu/gl_limits.h"

namespace vyr::gpu {

// The units the framework uses at most, 0 to 15: all a GL 4.1 fragment stage is sure to have.
constexpr unsigned kTextureUnits = 16;
static_assert(kTextureUnits <= unsigned(GL41Minimums().textureUnits), "units past what a GL 4.1 driver must give");
constexpr unsigned kPassInputUnits = 4;  // the physics solve reads four inputs

constexpr unsigned kInputTextureUnit = 0;
constexpr unsigned kMaskFieldUnit = 1;
constexpr unsigned kMotionFieldUnit = 3;
constexpr unsigned kPreTexUnit = 4;
constexpr unsigned kPhysFieldUnit = 5;
constexpr unsigned kRevealFieldUnit = 6;
constexpr unsigned kStateTexUnit = 8;
constexpr unsigned kEchoTex0Unit = 9;  // echoTex0 .. echoTex3 on 9 .. 12, newest first
constexpr unsigned kInertiaFieldUnit = 15;

}  // namespace vyr::gpu
