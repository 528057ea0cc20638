/*
 * Keeps the matte's steadied statistics in a ping-pong pair on the network's grid. Each Update
 * draws new statistics from the frame's inputs and the previous statistics, then flips the pair.
 * With refinement, box means of those statistics feed the guided-filter coefficient pass, whose
 * output is box-averaged again into meanCoefficients_. All targets share the grid size and are
 * made again together when it changes.
 */
#include "personkey/person_matte.h"

namespace vyr::personkey {

namespace {
// Variances of 0..1 lumas need more than half floats' 11 bits.
constexpr GLenum kStatsFormat = GL_RGBA32F;
}  // namespace

bool PersonMatte::Init() { return stats_.Init() && boxMean_.Init() && coefficients_.Init(); }

void PersonMatte::Clean() {
  stats_.Clean();
  boxMean_.Clean();
  coefficients_.Clean();
  history_.Destroy();
  work_.Destroy();
  windowMeans_.Destroy();
  meanCoefficients_.Destroy();
  hasHistory_ = false;
}

bool PersonMatte::EnsureTargets(int width, int height) {
  const bool sized = history_.Exists() && int(history_.Current().Width()) == width &&
                     int(history_.Current().Height()) == height;
  // A changed size or any missing target remakes all of them.
  if (sized && work_.Exists() && windowMeans_.Exists() && meanCoefficients_.Exists()) return true;
  work_.Destroy();
  windowMeans_.Destroy();
  meanCoefficients_.Destroy();
  // New targets hold nothing from earlier frames, so the next stats pass must not blend with them.
  hasHistory_ = false;
  return history_.Create(uint32_t(width), uint32_t(height), kStatsFormat) &&
         work_.Create(uint32_t(width), uint32_t(height), kStatsFormat) &&
         windowMeans_.Create(uint32_t(width), uint32_t(height), kStatsFormat) &&
         meanCoefficients_.Create(uint32_t(width), uint32_t(height), kStatsFormat);
}

bool PersonMatte::Update(const ffglex::FFGLScreenQuad& quad, const Frame& frame) {
  if (frame.gridWidth <= 0 || frame.gridHeight <= 0 || !EnsureTargets(frame.gridWidth, frame.gridHeight)) {
    return false;
  }
  MatteStatsPass::Inputs inputs = frame.stats;
  // The pass reads Current and writes Next; FlipAndStep then makes the new statistics Current for
  // SteadyStats and RefineEdges.
  inputs.previousStats = history_.Current().Texture();
  inputs.hasHistory = hasHistory_;
  stats_.Run(quad, inputs, history_.Next());
  history_.FlipAndStep();
  hasHistory_ = true;
  if (frame.refine) RefineEdges(quad);
  return true;
}

void PersonMatte::RefineEdges(const ffglex::FFGLScreenQuad& quad) {
  using Axis = BoxMeanPass::Axis;
  // A separable box mean: horizontal into work_, then vertical into windowMeans_, giving a 5 x 5
  // window for radius 2.
  boxMean_.Run(quad, history_.Current().Texture(), Axis::Horizontal, kGuideRadius, work_);
  boxMean_.Run(quad, work_.Texture(), Axis::Vertical, kGuideRadius, windowMeans_);
  coefficients_.Run(quad, windowMeans_.Texture(), kGuideEpsilon, meanCoefficients_);
  // The coefficients are averaged with the same window; the horizontal pass copies them into work_
  // first, so the vertical pass can write back into meanCoefficients_ without reading the target
  // it draws into.
  boxMean_.Run(quad, meanCoefficients_.Texture(), Axis::Horizontal, kGuideRadius, work_);
  boxMean_.Run(quad, work_.Texture(), Axis::Vertical, kGuideRadius, meanCoefficients_);
}

}  // namespace vyr::personkey
