/*
 * Only compiles the input stabiliser program; drawing is inherited from StabiliserPass.
 */
#include "framework/passes/input_stabiliser_pass.h"

namespace vyr::passes {

bool InputStabiliserPass::Init() { return CompileWith(PassProgram::kInputStabiliser); }

}  // namespace vyr::passes
