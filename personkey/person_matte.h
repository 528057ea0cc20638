#pragma once
// The person matte on the network's grid, ready for the key's main program to enlarge: the
// steadied probability and, when edges are refined, the averaged coefficients of a guided
// filter (He and Sun's fast variant: the linear model is fitted on the coarse grid and
// applied to the full-resolution picture). Targets follow the grid's size; the history
// starts again whenever they are made anew or ResetHistory is called.
#include <GL/glew.h>

#include "framework/gpu/ping_pong_pair.h"
#include "framework/gpu/render_target.h"
#include "kit/ffglex/FFGLScreenQuad.h"
#include "personkey/guided_filter_passes.h"
#include "personkey/matte_stats_pass.h"

namespace vyr::personkey {

// Window radius in grid texels (a 5x5 window, twice) and the guide variance under which
// the filter smooths rather than follows an edge (luma in 0..1).
constexpr int kGuideRadius = 2;
constexpr float kGuideEpsilon = 2e-3f;

class PersonMatte {
 public:
  struct Frame {
    MatteStatsPass::Inputs stats;  // previousStats and hasHistory are filled in here
    int gridWidth = 0;             // the network's output size
    int gridHeight = 0;
    bool refine = true;
  };

  // Compiles the programs; false when any fails.
  bool Init();
  // Frees programs and targets; needs the context current.
  void Clean();
  void ResetHistory() { history_.ResetHistory(); hasHistory_ = false; }

  // False when a target cannot be made (nothing is drawn then).
  bool Update(const ffglex::FFGLScreenQuad& quad, const Frame& frame);

  // Valid after a successful Update until the next one.
  GLuint SteadyStats() const { return history_.Current().Texture(); }
  GLuint GuideCoefficients() const { return meanCoefficients_.Texture(); }

 private:
  bool EnsureTargets(int width, int height);
  void RefineEdges(const ffglex::FFGLScreenQuad& quad);

  MatteStatsPass stats_;
  BoxMeanPass boxMean_;
  GuideCoefficientsPass coefficients_;
  gpu::PingPongPair history_;
  gpu::RenderTarget work_;
  gpu::RenderTarget windowMeans_;
  gpu::RenderTarget meanCoefficients_;
  bool hasHistory_ = false;
};

}  // namespace vyr::personkey
