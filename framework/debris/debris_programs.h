#pragma once
// The debris programs: the one list the simulation, atlas and render passes compile and the
// reference front end checks. Plain text, no GL.
#include <string>
#include <vector>

#include "framework/debris/debris_shape.h"
#include "kit/ffglex/FFGLProgramText.h"

namespace vyr::debris {

struct DebrisProgramTexts {
  ffglex::ProgramText physics;  // steps the piece state
  ffglex::ProgramText atlas;    // the pieces' pictures, cut from the effect
  ffglex::ProgramText table;    // the piece table, drawn over the whole table
  ffglex::ProgramText clear;    // empties the layers over the areas
  ffglex::ProgramText shadow;   // the floor shadows into the front glow's alpha
  ffglex::ProgramText draw[kShapeCount];
  ffglex::ProgramText compose[kCompositionCount];
  ffglex::ProgramText composeOutput;  // both layers over the whole output (shapes that pile up)

  std::vector<const ffglex::ProgramText*> All() const;
};

// Composed once, on first use.
const DebrisProgramTexts& DebrisPrograms();

// A debris fragment program: the version line, the SHAPE_* names, the shared hash, then `body`.
std::string DebrisProgramText(const std::string& body);

}  // namespace vyr::debris
