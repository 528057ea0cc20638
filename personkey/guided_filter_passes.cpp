/*
 * Runs the guided filter's two shader stages: a box mean along one axis and the per-texel
 * coefficient solve. Each draws one full-screen quad into a target the caller gives.
 */
#include "personkey/guided_filter_passes.h"

#include "framework/gpu/full_screen_pass.h"
#include "personkey/person_key_programs.h"

namespace vyr::personkey {

bool BoxMeanPass::Init() { return CompileWith(PersonKeyPrograms().boxMean); }

void BoxMeanPass::Run(const ffglex::FFGLScreenQuad& quad, GLuint source, Axis axis, int radius,
                      const gpu::RenderTarget& target) {
  gpu::FullScreenPass pass(target, shader_);
  pass.BindInput(0, "src", source);
  const bool horizontal = axis == Axis::Horizontal;
  // The step is one texel of the target along the chosen axis and zero across it, so a horizontal
  // run followed by a vertical one covers a square window. For example, radius 2 on a 256-wide
  // target takes 5 taps spaced 1/256 apart.
  shader_.Set("tapStep", horizontal ? 1.0f / float(target.Width()) : 0.0f,
              horizontal ? 0.0f : 1.0f / float(target.Height()));
  shader_.Set("radius", radius);
  pass.Draw(quad);
}

bool GuideCoefficientsPass::Init() { return CompileWith(PersonKeyPrograms().guideCoefficients); }

void GuideCoefficientsPass::Run(const ffglex::FFGLScreenQuad& quad, GLuint meanStats, float epsilon,
                                const gpu::RenderTarget& target) {
  gpu::FullScreenPass pass(target, shader_);
  pass.BindInput(0, "meanStats", meanStats);
  // Epsilon is passed as is; larger values smooth over stronger guide edges.
  shader_.Set("epsilon", epsilon);
  pass.Draw(quad);
}

}  // namespace vyr::personkey
