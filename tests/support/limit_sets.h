#pragma once
// The two sets of limits every plan is tested under: the context's own and OpenGL 4.1's
// minimums (the least a driver may give), within what the context has.
#include <vector>

#include "framework/gpu/gl_limits.h"

namespace vyr::test {

struct NamedLimits {
  const char* name;
  gpu::GLLimits limits;
};

inline std::vector<NamedLimits> ContextAndMinimumLimits() {
  const gpu::GLLimits context = gpu::QueryGLLimits();
  return {{"the context's limits", context}, {"GL 4.1's minimum limits", gpu::Narrowest(context, gpu::GL41Minimums())}};
}

}  // namespace vyr::test
