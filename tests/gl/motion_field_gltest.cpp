#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>

#include "framework/passes/motion_field_pass.h"
#include "framework/passes/motion_uniforms.h"
#include "tests/gl/motion_pass_fixture.h"
#include "tests/gl/motion_reference.h"

namespace vyr::test {
namespace {

using gpu::PingPongPair;
using gpu::RenderTarget;

constexpr int kW = 24, kH = 16;  // field grid of the tests

class MotionFieldGLTest : public PassUnitGLTest<passes::MotionFieldPass> {
 protected:
  // Runs one pass; returns the reference of the same step (from what the GPU read).
  CpuImage Step(const RenderTarget& input, PingPongPair& pair, float sens, float decay, float maxU = 1,
                float maxV = 1) {
    CpuImage inputStored = Read(input), previous = Read(pair.Current());
    passes::MotionFieldPass::Uniforms u;
    u.maxUV[0] = maxU;
    u.maxUV[1] = maxV;
    u.fieldTexel[0] = 1.0f / float(pair.Current().Width());
    u.fieldTexel[1] = 1.0f / float(pair.Current().Height());
    u.sens = sens;
    u.decay = decay;
    MotionUniforms reference{maxU, maxV, sens, decay, pair.Warm()};
    pass_.Run(quad_, input.Texture(), pair, u);
    EXPECT_NO_GL_ERROR("motion field pass");
    return MotionStep(inputStored, previous, reference);
  }
};

// Premultiplied grey whose luma is `luma`.
Texel Grey(float luma) { return {luma, luma, luma, 1}; }

TEST_F(MotionFieldGLTest, MatchesTheReferenceOverFramesOfAMovingPicture) {
  // 48 x 32 visible in a 64 x 40 texture: twice the field, so every luma tap lands on a
  // texel centre and a wrong tap offset picks other texels. The white padding would show
  // if it were sampled.
  const float decay = passes::MotionDecay(0.92f, 1.0f / 60.0f);
  PingPongPair& pair = Pair(CpuImage(kW, kH), GL_RGBA16F);
  for (int frame = 0; frame < 6; ++frame) {
    CpuImage input(64, 40);
    for (int y = 0; y < 40; ++y) {
      for (int x = 0; x < 64; ++x) {
        bool visible = x < 48 && y < 32;
        float bar = std::abs(x - 8 - 5 * frame) < 6 ? 0.6f : 0.1f;
        float a = 0.5f + 0.25f * float((x + 2 * y) % 3);
        input.Put(x, y, visible ? Texel{bar * a, 0.8f * bar * a, 0.3f * a, a} : Texel{1, 1, 1, 1});
      }
    }
    RenderTarget& source = Upload(input, GL_RGBA8);
    CpuImage expected = Step(source, pair, 0.6f, decay, 48.0f / 64.0f, 32.0f / 40.0f);
    // Half-float storage of the result (spacing 4.9e-4 just below 1); the reference
    // reads the same stored history and luma.
    EXPECT_LE(MaxDifference(Read(pair.Current()), expected), 1e-3f) << "frame " << frame;
  }
}

TEST_F(MotionFieldGLTest, StillInputGivesNoRawMotionAndHistoryFallsByDecay) {
  const float decay = passes::MotionDecay(0.92f, 1.0f / 60.0f);
  RenderTarget& source = Upload(Constant(kW, kH, Grey(0.4f)), GL_RGBA32F);
  PingPongPair& pair = Pair(Constant(kW, kH, {0.8f, 0.0f, 0.4f, 1.0f}), GL_RGBA16F);
  pair.warmUp = 0;
  float expectedHistory = 0.8f;
  for (int frame = 0; frame < 5; ++frame) {
    Step(source, pair, 1.0f, decay);
    expectedHistory *= decay;
    CpuImage out = Read(pair.Current());
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) {
        // Half-float rounding each frame, about 5e-4 relative per step.
        EXPECT_NEAR(out.At(x, y).r, expectedHistory, 1e-3f * float(frame + 1)) << x << "," << y;
        EXPECT_EQ(out.At(x, y).g, 0.0f) << x << "," << y;
        EXPECT_NEAR(out.At(x, y).b, 0.4f, 2.5e-4f);  // half float at 0.4
        EXPECT_EQ(out.At(x, y).a, 1.0f);
      }
    }
  }
}

TEST_F(MotionFieldGLTest, DecayIsPerSecondAtAnyFrameRate) {
  // Two frames at 60 fps fade a still history as much as one frame at 30 fps.
  RenderTarget& source = Upload(Constant(kW, kH, Grey(0.4f)), GL_RGBA32F);
  PingPongPair& at60 = Pair(Constant(kW, kH, {1.0f, 0.0f, 0.4f, 1.0f}), GL_RGBA16F);
  PingPongPair& at30 = Pair(Constant(kW, kH, {1.0f, 0.0f, 0.4f, 1.0f}), GL_RGBA16F);
  at60.warmUp = at30.warmUp = 0;
  Step(source, at60, 0.6f, passes::MotionDecay(0.99f, 1.0f / 60.0f));
  Step(source, at60, 0.6f, passes::MotionDecay(0.99f, 1.0f / 60.0f));
  Step(source, at30, 0.6f, passes::MotionDecay(0.99f, 1.0f / 30.0f));
  // Half floats near 1 step by 4.9e-4; two roundings against one.
  EXPECT_NEAR(Read(at60.Current()).At(5, 5).r, 0.99f * 0.99f, 1e-3f);
  EXPECT_NEAR(Read(at30.Current()).At(5, 5).r, 0.99f * 0.99f, 1e-3f);
}

struct LumaStepCase {
  float sens;
  float lumaStep;
  float expectedRaw;  // smoothstep(thr, 2.5 thr + 0.02, step), thr = mix(0.14, 0.012, sens)
};

class MotionFieldSensitivityGLTest : public MotionFieldGLTest, public ::testing::WithParamInterface<LumaStepCase> {};

TEST_P(MotionFieldSensitivityGLTest, WideLumaStepGivesTheSmoothstepOfItsThreshold) {
  const LumaStepCase& c = GetParam();
  RenderTarget& source = Upload(Constant(kW, kH, Grey(0.5f + c.lumaStep)), GL_RGBA32F);
  PingPongPair& pair = Pair(Constant(kW, kH, {0.0f, 0.0f, 0.5f, 1.0f}), GL_RGBA16F);
  pair.warmUp = 0;
  Step(source, pair, c.sens, 0.92f);
  CpuImage out = Read(pair.Current());
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      // Exact float input and stored luma 0.5; only the half-float result is rounded.
      EXPECT_NEAR(out.At(x, y).g, c.expectedRaw, 1e-3f) << x << "," << y;
      EXPECT_NEAR(out.At(x, y).r, c.expectedRaw, 1e-3f) << "history takes the raw motion";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Steps, MotionFieldSensitivityGLTest,
                         ::testing::Values(LumaStepCase{1.0f, 0.02f, 0.1143f}, LumaStepCase{0.0f, 0.02f, 0.0f},
                                           LumaStepCase{0.0f, 0.3f, 0.7786f}, LumaStepCase{1.0f, -0.06f, 1.0f},
                                           LumaStepCase{0.5f, 0.005f, 0.0f}));

TEST_F(MotionFieldGLTest, HistoryHalfDiffusesToTheFourNeighbours) {
  const float decay = 0.9f;
  CpuImage start = Constant(kW, kH, {0.0f, 0.0f, 0.4f, 1.0f});
  start.Put(10, 7, {1.0f, 0.0f, 0.4f, 1.0f});
  RenderTarget& source = Upload(Constant(kW, kH, Grey(0.4f)), GL_RGBA32F);
  PingPongPair& pair = Pair(start, GL_RGBA16F);
  pair.warmUp = 0;
  CpuImage expected = Step(source, pair, 0.6f, decay);
  CpuImage out = Read(pair.Current());
  // Half-float storage of values up to 1.
  EXPECT_NEAR(out.At(10, 7).r, 0.5f * decay, 1e-3f);
  for (auto [x, y] : {std::pair{9, 7}, {11, 7}, {10, 6}, {10, 8}}) EXPECT_NEAR(out.At(x, y).r, 0.125f * decay, 1e-3f);
  for (auto [x, y] : {std::pair{9, 6}, {11, 8}, {12, 7}, {10, 9}}) EXPECT_EQ(out.At(x, y).r, 0.0f);
  for (int frame = 0; frame < 4; ++frame) {
    EXPECT_LE(MaxDifference(out, expected), 1e-3f) << "frame " << frame;  // half floats
    expected = Step(source, pair, 0.6f, decay);
    out = Read(pair.Current());
  }
}

TEST_F(MotionFieldGLTest, ColdPassesGiveNoRawMotionButRecordLuma) {
  PingPongPair& pair = Pair(CpuImage(kW, kH), GL_RGBA16F);
  const float lumas[] = {0.5f, 0.8f, 0.2f};
  const float expectedRaw[] = {0.0f, 0.0f, 1.0f};  // the third pass is the first warm one
  for (int frame = 0; frame < 3; ++frame) {
    RenderTarget& source = Upload(Constant(kW, kH, Grey(lumas[frame])), GL_RGBA32F);
    Step(source, pair, 0.6f, 0.92f);
    CpuImage out = Read(pair.Current());
    EXPECT_EQ(out.At(3, 3).g, expectedRaw[frame]) << "frame " << frame;
    EXPECT_NEAR(out.At(3, 3).b, lumas[frame], 5e-4f) << "frame " << frame;  // half float
  }
}

}  // namespace
}  // namespace vyr::test
