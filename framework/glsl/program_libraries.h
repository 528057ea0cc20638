#pragma once
// The framework's GLSL pieces, ready for program composition.
#include "framework/compose/effect_composition.h"

namespace vyr::glsl {

// Views of the embedded texts: safe-math library, common library and the three mains.
// They point at static storage and never dangle.
compose::ProgramLibraries FrameworkLibraries();

}  // namespace vyr::glsl
