// The picture's coarse motion and the motion carried since an answer's picture, on a
// smooth textured picture moved by known amounts, with and without camera noise.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "framework/gpu/render_target.h"
#include "kit/ffglex/FFGLScreenQuad.h"
#include "personkey/answer_motion.h"
#include "personkey/picture_motion.h"
#include "tests/gl/gpu_test_support.h"
#include "tests/support/gl_test.h"

namespace vyr::test {
namespace {

constexpr int kWidth = 640, kHeight = 384;

// Soft blobs of every orientation, so every window of the pyramid has texture in both axes.
float Pattern(float x, float y) {
  return 0.5f + 0.2f * std::sin(x / 29.0f) * std::cos(y / 23.0f) + 0.15f * std::sin((x + 2.0f * y) / 47.0f) +
         0.1f * std::cos((3.0f * x - y) / 61.0f);
}

// The pattern moved `dx`, `dy` pixels (right, up), RGBA rows bottom first, plus noise of
// `sigma` (0..1) on each colour channel.
std::vector<float> Picture(float dx, float dy, float sigma, std::mt19937& random) {
  std::normal_distribution<float> noise(0.0f, sigma);
  std::vector<float> rgba(size_t(kWidth) * kHeight * 4);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const float v = Pattern(float(x) - dx, float(y) - dy);
      float* texel = &rgba[(size_t(y) * kWidth + size_t(x)) * 4];
      for (int c = 0; c < 3; ++c) texel[c] = std::clamp(v + (sigma > 0.0f ? noise(random) : 0.0f), 0.0f, 1.0f);
      texel[3] = 1.0f;
    }
  }
  return rgba;
}

std::vector<float> ReadTexture(GLuint texture, int w, int h) {
  std::vector<float> texels(size_t(w) * size_t(h) * 4);
  glBindTexture(GL_TEXTURE_2D, texture);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, texels.data());
  glBindTexture(GL_TEXTURE_2D, 0);
  return texels;
}

class PictureMotionGLTest : public GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    ASSERT_TRUE(quad_.Initialise());
    ASSERT_TRUE(motion_.Init());
    ASSERT_TRUE(answer_.Init());
    ASSERT_TRUE(picture_.Create(kWidth, kHeight, GL_RGBA32F));
  }
  void TearDown() override {
    motion_.Clean();
    answer_.Clean();
    picture_.Destroy();
    quad_.Release();
    EXPECT_NO_GL_ERROR("the motion passes");
    GLTest::TearDown();
  }

  void Show(const std::vector<float>& rgba) {
    UploadTarget(picture_, rgba);
    ASSERT_TRUE(motion_.Update(quad_, picture_.Texture(), 1.0f, 1.0f, kWidth, kHeight));
  }

  // The error in pixels that nine texels in ten are within, over the motion's texels at
  // least three from the frame's edges (where the picture's clamped edge has no texture to
  // follow), of a motion texture against a uniform motion of dx, dy pixels. A few texels
  // further off do no harm: the matte's steadying and refinement smooth over them.
  float Error(GLuint motion, float dx, float dy) {
    const int w = motion_.Width(), h = motion_.Height();
    const std::vector<float> texels = ReadTexture(motion, w, h);
    std::vector<float> errors;
    for (int y = 3; y < h - 3; ++y) {
      for (int x = 3; x < w - 3; ++x) {
        const float* m = &texels[(size_t(y) * size_t(w) + size_t(x)) * 4];
        errors.push_back(std::hypot(m[0] * kWidth - dx, m[1] * kHeight - dy));
      }
    }
    std::sort(errors.begin(), errors.end());
    return errors[errors.size() * 9 / 10];
  }

  ffglex::FFGLScreenQuad quad_;
  personkey::PictureMotion motion_;
  personkey::AnswerMotion answer_;
  gpu::RenderTarget picture_;
  std::mt19937 random_{5};
};

struct MoveCase {
  float dx, dy;    // pixels a frame
  float sigma;  // camera noise
};

// A texel of the finest level is 16 pixels: a pixel or so, and a fifth of a long move.
float Tolerance(float dx, float dy) { return 1.0f + 0.2f * std::hypot(dx, dy); }

class PictureMotionMoveGLTest : public PictureMotionGLTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(PictureMotionMoveGLTest, MeasuresHowFarThePictureMoved) {
  const MoveCase c = GetParam();
  Show(Picture(0.0f, 0.0f, c.sigma, random_));
  EXPECT_EQ(motion_.Motion(), 0u) << "a first picture has nothing to be measured against";
  Show(Picture(c.dx, c.dy, c.sigma, random_));
  ASSERT_NE(motion_.Motion(), 0u);
  EXPECT_LE(Error(motion_.Motion(), c.dx, c.dy), Tolerance(c.dx, c.dy));
}

INSTANTIATE_TEST_SUITE_P(Moves, PictureMotionMoveGLTest,
                         ::testing::Values(MoveCase{0, 0, 3.0f / 255.0f}, MoveCase{4, 0, 0}, MoveCase{-8, 3, 0},
                                           MoveCase{12, -12, 3.0f / 255.0f}, MoveCase{24, 0, 0}));

TEST_F(PictureMotionGLTest, AnswerCarriesTheMotionSinceItsPictureUntilTheNextAnswerIsDone) {
  // A pan of 6 px a frame; an answer started on frame 1 and finished on frame 3.
  const float speed = 6.0f;
  const bool starts[] = {true, true, false, false, true};
  const bool finished[] = {true, false, false, true, false};
  const float since[] = {0, 6, 12, 12, 18};  // of the answer in use, by the end of each frame
  for (int frame = 0; frame < 5; ++frame) {
    Show(Picture(speed * float(frame), 0.0f, 0.0f, random_));
    ASSERT_TRUE(answer_.Step(quad_, motion_.Motion(), motion_.Width(), motion_.Height(), starts[frame], finished[frame]));
    if (since[frame] == 0.0f) {
      EXPECT_EQ(answer_.Shown(), 0u) << "frame " << frame;
    } else {
      ASSERT_NE(answer_.Shown(), 0u) << "frame " << frame;
      // Each frame's measurement adds its own error; carrying adds none of its own.
      const float frames = since[frame] / speed;
      EXPECT_LE(Error(answer_.Shown(), since[frame], 0.0f), frames * Tolerance(speed, 0.0f)) << "frame " << frame;
    }
  }
  answer_.Restart();
  EXPECT_EQ(answer_.Shown(), 0u);
}

}  // namespace
}  // namespace vyr::test
