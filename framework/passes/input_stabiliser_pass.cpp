#include "framework/passes/input_stabiliser_pass.h"

#include "glsl/kInputStabFS.h"

namespace vyr::passes {

bool InputStabiliserPass::Init() { return CompileWith(glsl::kInputStabFS); }

}  // namespace vyr::passes
