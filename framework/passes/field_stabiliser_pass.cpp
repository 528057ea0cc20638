#include "framework/passes/field_stabiliser_pass.h"

#include "glsl/kFieldStabFS.h"

namespace vyr::passes {

bool FieldStabiliserPass::Init() { return CompileWith(glsl::kFieldStabFS); }

}  // namespace vyr::passes
