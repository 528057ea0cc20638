#pragma once
// The internal passes' programs: the one list every pass compiles from and the reference
// front end checks. Each is the pass vertex shader and the pass's fragment shader.
#include <vector>

#include "kit/ffglex/FFGLProgramText.h"

namespace vyr::passes {

enum class PassProgram {
  kInputStabiliser,
  kMask,
  kFieldBlur,
  kFieldStabiliser,
  kMotionField,
  kReveal,
  kFlowTerms,
  kPhysics,
  kInertia,
  kCopy,
  kBlit,
};

// Composed once, on first use; never dangles.
const ffglex::ProgramText& PassProgramText(PassProgram program);

// Every program of the list, in enum order.
std::vector<PassProgram> AllPassPrograms();

}  // namespace vyr::passes
