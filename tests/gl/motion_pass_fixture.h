#pragma once
// Fixture of the field-pass tests: a screen quad, targets and pairs that live for one test,
// uploads of CPU images and read-back into them.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>

#include "framework/gpu/ping_pong_pair.h"
#include "framework/gpu/render_target.h"
#include "kit/ffglex/FFGLScreenQuad.h"
#include "tests/gl/gpu_test_support.h"
#include "tests/gl/motion_reference.h"
#include "tests/support/gl_test.h"

namespace vyr::test {

inline CpuImage Constant(int w, int h, Texel t) {
  CpuImage image(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image.Put(x, y, t);
  return image;
}

inline CpuImage Read(const gpu::RenderTarget& target) {
  return CpuImage(int(target.Width()), int(target.Height()), ReadTarget(target));
}

// Largest difference over every channel of every texel.
inline float MaxDifference(const CpuImage& a, const CpuImage& b) {
  float worst = 0;
  for (size_t i = 0; i < a.texels.size(); ++i) worst = std::max(worst, std::fabs(a.texels[i] - b.texels[i]));
  return worst;
}

class FieldPassGLTest : public GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    ASSERT_TRUE(quad_.Initialise());
  }
  void TearDown() override {
    for (gpu::RenderTarget& t : targets_) t.Destroy();
    for (gpu::PingPongPair& p : pairs_) p.Destroy();
    quad_.Release();
    GLTest::TearDown();
  }

  gpu::RenderTarget& Target(int w, int h, GLenum format) {
    gpu::RenderTarget& t = targets_.emplace_back();
    EXPECT_TRUE(t.Create(uint32_t(w), uint32_t(h), format));
    return t;
  }
  gpu::RenderTarget& Upload(const CpuImage& image, GLenum format) {
    gpu::RenderTarget& t = Target(image.width, image.height, format);
    UploadTarget(t, image.texels);
    return t;
  }
  // Both members hold `start`; warm-up 2 as after a reset.
  gpu::PingPongPair& Pair(const CpuImage& start, GLenum format) {
    gpu::PingPongPair& p = pairs_.emplace_back();
    EXPECT_TRUE(p.Create(uint32_t(start.width), uint32_t(start.height), format));
    UploadTarget(p.targets[0], start.texels);
    UploadTarget(p.targets[1], start.texels);
    return p;
  }

  ffglex::FFGLScreenQuad quad_;
  std::deque<gpu::RenderTarget> targets_;
  std::deque<gpu::PingPongPair> pairs_;
};

// A FieldPassGLTest around one pass unit, initialised for each test and cleaned after it.
template <class Unit>
class PassUnitGLTest : public FieldPassGLTest {
 protected:
  void SetUp() override {
    FieldPassGLTest::SetUp();
    ASSERT_TRUE(pass_.Init());
  }
  void TearDown() override {
    pass_.Clean();
    FieldPassGLTest::TearDown();
  }

  Unit pass_;
};

}  // namespace vyr::test
