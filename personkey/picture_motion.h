#pragma once
// The picture's coarse motion from the last frame to this one: one Lucas-Kanade step on each
// level of a small luma pyramid (1/16 of the picture's size and two halvings), from its top
// down. Cheap, and smooth enough to carry a matte on the network's
// grid; camera noise, averaged over each level's texels, moves it by a small fraction of a
// pixel.
#include <GL/glew.h>

#include <array>

#include "framework/gpu/render_target.h"
#include "kit/ffglex/FFGLScreenQuad.h"
#include "personkey/motion_passes.h"

namespace vyr::personkey {

// Picture pixels a side of one texel of the pyramid's finest level.
constexpr int kMotionCell = 16;

class PictureMotion {
 public:
  bool Init();
  // Frees programs and targets; needs the context current.
  void Clean();
  // The next picture has nothing before it to be measured against (a cut, a new model).
  void Forget() { hasPrevious_ = false; }

  // Measures the motion from the last picture given to this one (pictureWidth x
  // pictureHeight visible pixels, [0, maxU] x [0, maxV] of the texture). False when a
  // target cannot be made.
  bool Update(const ffglex::FFGLScreenQuad& quad, GLuint picture, float maxU, float maxV, int pictureWidth,
              int pictureHeight);
  // The motion in the visible frame's coordinates (what is at uv now was at uv - motion),
  // in RG; 0 when this frame had nothing to be measured against. Valid until the next
  // Update.
  GLuint Motion() const { return measured_ ? steps_[0].Texture() : 0; }
  // The motion's size; 0 before the first Update.
  int Width() const { return int(steps_[0].Width()); }
  int Height() const { return int(steps_[0].Height()); }

 private:
  static constexpr int kLevels = 3;
  using Pyramid = std::array<gpu::RenderTarget, kLevels>;

  bool EnsureTargets(int width, int height);

  LumaLevelPass level_;
  LumaGradientPass gradient_;
  FlowStepPass step_;
  Pyramid lumas_;                     // this frame's, as it is built
  std::array<Pyramid, 2> gradients_;  // this frame's and the last frame's, for the steps
  int current_ = 0;
  Pyramid steps_;                     // each level's motion
  bool hasPrevious_ = false;
  bool measured_ = false;
};

}  // namespace vyr::personkey
