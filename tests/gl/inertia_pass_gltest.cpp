#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>

#include "framework/passes/inertia_pass.h"
#include "tests/gl/motion_pass_fixture.h"
#include "tests/gl/physics_reference.h"

namespace vyr::test {
namespace {

using gpu::RenderTarget;

constexpr int kW = 96, kH = 54;  // a 16:9 field grid; the disc's radius is about 2 texels

class InertiaPassGLTest : public PassUnitGLTest<passes::InertiaPass>, public ::testing::WithParamInterface<float> {
 protected:
  CpuImage Run(const CpuImage& physics, float aspYX) {
    RenderTarget& source = Upload(physics, GL_RGBA16F);
    RenderTarget& target = Target(kW, kH, GL_RGBA16F);
    pass_.Run(quad_, source.Texture(), target, {aspYX});
    EXPECT_NO_GL_ERROR("inertia pass");
    return Read(target);
  }
};

TEST_P(InertiaPassGLTest, MatchesTheGoldenAngleDiscReference) {
  // Sharp-edged displacement with a lone spike: each of the nine taps lands on its own
  // texel mix, so a wrong angle, radius, weight or aspect shows. Velocity in rg must not leak.
  CpuImage physics(kW, kH);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      float dx = (x / 3 + y / 2) % 2 ? 0.06f : -0.02f;
      float dy = float((x * 7 + y * 3) % 5) * 0.03f - 0.06f;
      physics.Put(x, y, {3.0f, -2.0f, dx, dy});
    }
  }
  physics.Put(40, 27, {3.0f, -2.0f, 0.08f, 0.08f});
  RenderTarget& stored = Upload(physics, GL_RGBA16F);
  CpuImage expected = InertiaStep(Read(stored), GetParam());
  // Half-float storage of results up to 0.08 (spacing 6.1e-5, measured 3e-5).
  EXPECT_LE(MaxDifference(Run(physics, GetParam()), expected), 1e-4f) << "aspYX " << GetParam();
}

TEST_P(InertiaPassGLTest, KeepsAUniformDisplacementAndWritesZeroAndOne) {
  CpuImage out = Run(Constant(kW, kH, {1.0f, 1.0f, 0.05f, -0.07f}), GetParam());
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      Texel t = out.At(x, y);
      // The weights sum to ten; clamped taps at the border still read the same value.
      EXPECT_NEAR(t.r, 0.05f, 1e-4f);  // half floats near 0.05 step by 3e-5
      EXPECT_NEAR(t.g, -0.07f, 1e-4f);
      EXPECT_EQ(t.b, 0.0f);
      EXPECT_EQ(t.a, 1.0f);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Aspects, InertiaPassGLTest, ::testing::Values(9.0f / 16.0f, 1.0f, 16.0f / 9.0f));

}  // namespace
}  // namespace vyr::test
