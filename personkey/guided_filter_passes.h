#pragma once
// The window means and the local linear model of a guided filter, on the network's grid.
#include <GL/glew.h>

#include "framework/gpu/render_target.h"
#include "framework/passes/pass_unit.h"
#include "kit/ffglex/FFGLScreenQuad.h"

namespace vyr::personkey {

// Mean over 2 * radius + 1 texels along one axis, edges repeated.
class BoxMeanPass : public passes::PassUnit {
 public:
  enum class Axis { Horizontal, Vertical };

  bool Init();
  void Run(const ffglex::FFGLScreenQuad& quad, GLuint source, Axis axis, int radius, const gpu::RenderTarget& target);
};

// (a, b) of p = a * I + b from the window means (mean I, mean p, mean I^2, mean I * p);
// epsilon is the guide variance below which an edge is smoothed over.
class GuideCoefficientsPass : public passes::PassUnit {
 public:
  bool Init();
  void Run(const ffglex::FFGLScreenQuad& quad, GLuint meanStats, float epsilon, const gpu::RenderTarget& target);
};

}  // namespace vyr::personkey
