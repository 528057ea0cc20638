/*
 * Only compiles the field stabiliser program; drawing is inherited from StabiliserPass.
 */
#include "framework/passes/field_stabiliser_pass.h"

namespace vyr::passes {

bool FieldStabiliserPass::Init() { return CompileWith(PassProgram::kFieldStabiliser); }

}  // namespace vyr::passes
