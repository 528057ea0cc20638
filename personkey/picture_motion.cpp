/*
 * Measures coarse motion between successive frames. Each Update builds this frame's luma pyramid
 * and stores each level's gradients in one of two pyramids that take turns each frame. When the
 * last frame's gradients exist, it runs one flow step per level, from coarsest to finest, each
 * seeded by the level above. steps_[0] holds the finest result. All targets are sized from
 * steps_[0] and made again when the picture's size changes, which also drops the last frame.
 */
#include "personkey/picture_motion.h"

#include <algorithm>

namespace vyr::personkey {

namespace {
// Differences of lumas averaged over hundreds of pixels are far below half floats' steps.
constexpr GLenum kMotionFormat = GL_RGBA32F;
// Taps a side over a finest texel's footprint: one bilinear tap between every 2 x 2 pixels.
constexpr int kPictureTaps = kMotionCell / 2;
}  // namespace

bool PictureMotion::Init() { return level_.Init() && gradient_.Init() && step_.Init(); }

void PictureMotion::Clean() {
  level_.Clean();
  gradient_.Clean();
  step_.Clean();
  for (gpu::RenderTarget& target : lumas_) target.Destroy();
  for (Pyramid& pyramid : gradients_) {
    for (gpu::RenderTarget& target : pyramid) target.Destroy();
  }
  for (gpu::RenderTarget& target : steps_) target.Destroy();
  hasPrevious_ = false;
  measured_ = false;
}

bool PictureMotion::EnsureTargets(int width, int height) {
  const gpu::RenderTarget& finest = steps_[0];
  // steps_[0] serves as the record of the current size.
  if (finest.Exists() && int(finest.Width()) == width && int(finest.Height()) == height) return true;
  // Remade gradient targets no longer hold the last frame, so the next Update must not measure
  // against them.
  hasPrevious_ = false;
  // A target that exists is not made again: all go first, for a picture of another size.
  for (gpu::RenderTarget& target : lumas_) target.Destroy();
  for (Pyramid& pyramid : gradients_) {
    for (gpu::RenderTarget& target : pyramid) target.Destroy();
  }
  for (gpu::RenderTarget& target : steps_) target.Destroy();
  int w = width, h = height;
  for (int level = 0; level < kLevels; ++level) {
    for (Pyramid& pyramid : gradients_) {
      if (!pyramid[size_t(level)].Create(uint32_t(w), uint32_t(h), kMotionFormat)) return false;
    }
    if (!lumas_[size_t(level)].Create(uint32_t(w), uint32_t(h), kMotionFormat)) return false;
    if (!steps_[size_t(level)].Create(uint32_t(w), uint32_t(h), kMotionFormat)) return false;
    // Halving rounds up and never goes below 1: 45 becomes 23, then 12.
    w = std::max(1, (w + 1) / 2);
    h = std::max(1, (h + 1) / 2);
  }
  return true;
}

bool PictureMotion::Update(const ffglex::FFGLScreenQuad& quad, GLuint picture, float maxU, float maxV,
                           int pictureWidth, int pictureHeight) {
  measured_ = false;
  // Rounded-up division with a floor of 4: a 1920 x 1080 picture gives 120 x 68, and a
  // 40-pixel-wide one gives 3, raised to 4.
  const int width = std::max(4, (pictureWidth + kMotionCell - 1) / kMotionCell);
  const int height = std::max(4, (pictureHeight + kMotionCell - 1) / kMotionCell);
  if (!EnsureTargets(width, height)) {
    // Without steps_[0], the size check fails next frame, so every target is made again.
    steps_[0].Destroy();  // tried again on the next frame
    return false;
  }
  // Flipping current_ makes `before` the pyramid the last frame wrote.
  current_ ^= 1;
  const Pyramid& now = gradients_[size_t(current_)];
  const Pyramid& before = gradients_[size_t(current_ ^ 1)];
  for (size_t level = 0; level < kLevels; ++level) {
    if (level == 0) {
      level_.Run(quad, picture, maxU, maxV, kPictureTaps, lumas_[0]);
    } else {
      // Coarser levels average 2 x 2 taps over the whole of the finer level.
      level_.Run(quad, lumas_[level - 1].Texture(), 1.0f, 1.0f, 2, lumas_[level]);
    }
    gradient_.Run(quad, lumas_[level].Texture(), now[level]);
  }
  if (hasPrevious_) {
    GLuint guess = 0;
    // Counts down from kLevels - 1 to 0: the coarsest level starts from rest, and each finer level
    // refines the result just written.
    for (size_t level = kLevels; level-- > 0;) {
      step_.Run(quad, now[level].Texture(), before[level].Texture(), guess, steps_[level]);
      guess = steps_[level].Texture();
    }
    measured_ = true;
  }
  // Set on the first frame as well, so the next frame has something to measure against.
  hasPrevious_ = true;
  return true;
}

}  // namespace vyr::personkey
