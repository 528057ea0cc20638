#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "framework/gpu/full_screen_pass.h"
#include "framework/gpu/ping_pong_pair.h"
#include "framework/gpu/render_target.h"
#include "framework/passes/field_blur_pass.h"
#include "framework/passes/field_stabiliser_pass.h"
#include "framework/passes/input_stabiliser_pass.h"
#include "framework/passes/mask_pass.h"
#include "framework/passes/mask_smoothing.h"
#include "glsl/kFieldBlurFilteredFS.h"
#include "glsl/kPassVS.h"
#include "kit/ffglex/FFGLScreenQuad.h"
#include "tests/gl/mask_reference.h"
#include "tests/gl/motion_pass_fixture.h"
#include "tests/support/gl_test.h"

namespace vyr::test {
namespace {

using gpu::PingPongPair;
using gpu::RenderTarget;

// A premultiplied picture with opaque, translucent, nearly and fully transparent texels.
CpuImage Performer(int w, int h, int seed) {
  CpuImage image(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      int k = (x * 7 + y * 13 + seed * 5) % 11;
      float a = k < 3 ? 0.0f : k == 3 ? 0.01f : float(k) / 10.0f;
      float r = float((x * 3 + seed) % 5) / 4.0f, g = float((y * 5 + seed) % 7) / 6.0f, b = float((x + y) % 3) / 2.0f;
      image.Put(x, y, {r * a, g * a, b * a, a});
    }
  }
  return image;
}

class MaskPassesGLTest : public FieldPassGLTest {};

struct MaskCase {
  const char* name;
  float maskMode;
  float lumaKey;
};

class MaskPassModesGLTest : public MaskPassesGLTest, public ::testing::WithParamInterface<MaskCase> {};

TEST_P(MaskPassModesGLTest, MatchesTheReferenceInsideTheVisiblePicture) {
  // 30 x 12 visible in a 32 x 16 texture; the padding is opaque white, which any sample
  // that strayed outside the visible picture would show.
  CpuImage input(32, 16);
  CpuImage visible = Performer(30, 12, 3);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 32; ++x) input.Put(x, y, x < 30 && y < 12 ? visible.At(x, y) : Texel{1, 1, 1, 1});
  RenderTarget& source = Upload(input, GL_RGBA32F);
  RenderTarget& field = Target(10, 5, GL_RGBA16F);
  MaskUniforms u{30.0f / 32.0f, 12.0f / 16.0f, GetParam().maskMode, GetParam().lumaKey};

  passes::MaskPass pass;
  ASSERT_TRUE(pass.Init());
  passes::MaskPass::Uniforms uniforms;
  uniforms.maxUV[0] = u.maxU;
  uniforms.maxUV[1] = u.maxV;
  uniforms.fieldTexel[0] = 1.0f / 10.0f;
  uniforms.fieldTexel[1] = 1.0f / 5.0f;
  uniforms.maskMode = u.maskMode;
  uniforms.lumaKey = u.lumaKey;
  pass.Run(quad_, source.Texture(), field, uniforms);
  pass.Clean();
  EXPECT_NO_GL_ERROR("mask pass");

  CpuImage expected = MaskStep(visible, 10, 5, MaskUniforms{1, 1, u.maskMode, u.lumaKey});
  // Half-float storage (steps of 4.9e-4 below 1) plus the rounding of bilinear weights.
  EXPECT_LE(MaxDifference(Read(field), expected), 1.5e-3f);
}

INSTANTIATE_TEST_SUITE_P(Modes, MaskPassModesGLTest,
                         ::testing::Values(MaskCase{"Alpha", 0.0f, 0.12f}, MaskCase{"LumaKey", 1.0f, 0.12f},
                                           MaskCase{"LumaKeyHigh", 1.0f, 0.45f}, MaskCase{"FullFrame", 2.0f, 0.12f}),
                         [](const ::testing::TestParamInfo<MaskCase>& info) { return info.param.name; });

struct LumaKeyCase {
  float straightGrey;  // straight colour, all channels (luma equals it)
  float alpha;
  float expectedMask;
};

TEST_F(MaskPassesGLTest, LumaKeyThresholdsAndTransparentTexels) {
  const LumaKeyCase cases[] = {
      {0.079f, 1.0f, 0.0f},   // below key - 0.04
      {0.161f, 1.0f, 1.0f},   // above key + 0.04
      {0.12f, 1.0f, 0.5f},    // at the key
      {0.5f, 0.4f, 1.0f},     // translucent but bright: keyed by straight luma
      {1.0f, 0.0f, 0.0f},     // transparent counts as nothing whatever its colour
  };
  passes::MaskPass pass;
  ASSERT_TRUE(pass.Init());
  for (const LumaKeyCase& c : cases) {
    // Straight colour may exceed alpha here on purpose (the transparent case).
    float rgb = c.alpha > 0 ? c.straightGrey * c.alpha : c.straightGrey;
    RenderTarget& source = Upload(Constant(8, 8, {rgb, rgb, rgb, c.alpha}), GL_RGBA32F);
    RenderTarget& field = Target(4, 4, GL_RGBA16F);
    passes::MaskPass::Uniforms uniforms;
    uniforms.fieldTexel[0] = uniforms.fieldTexel[1] = 0.25f;
    uniforms.maskMode = 1.0f;
    uniforms.lumaKey = 0.12f;
    pass.Run(quad_, source.Texture(), field, uniforms);
    CpuImage out = Read(field);
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 4; ++x) {
        // Half-float storage of values in 0..1.
        EXPECT_NEAR(out.At(x, y).r, c.expectedMask, 1e-3f) << "grey " << c.straightGrey << " alpha " << c.alpha;
        float luma = c.alpha > 0 ? c.straightGrey * c.alpha : 0.0f;
        EXPECT_NEAR(out.At(x, y).a, luma, 1e-3f);
      }
    }
  }
  pass.Clean();
  EXPECT_NO_GL_ERROR("luma key cases");
}

TEST_F(MaskPassesGLTest, BlursMatchTheReferenceInBothDirections) {
  const int w = 24, h = 12;
  CpuImage mask(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) mask.Put(x, y, {(x > 8 && x < 15 && y > 3) ? 1.0f : 0.1f * float(y % 3), 0.7f, 0.2f, 0.3f});
  RenderTarget& workA = Upload(mask, GL_RGBA16F);
  RenderTarget& workB = Target(w, h, GL_RGBA16F);

  passes::FieldBlurPass blur;
  ASSERT_TRUE(blur.Init());
  CpuImage horizontalIn = Read(workA);
  blur.Run(quad_, workA.Texture(), workB, passes::FieldBlurPass::Uniforms::Horizontal(1.0f / float(w)));
  CpuImage horizontal = Read(workB);
  blur.Run(quad_, workB.Texture(), workA, passes::FieldBlurPass::Uniforms::Vertical(1.0f / float(h)));
  CpuImage vertical = Read(workA);
  blur.Clean();
  EXPECT_NO_GL_ERROR("blurs");

  // Half-float storage (steps of 4.9e-4 below 1) plus the rounding of bilinear weights;
  // the kernel weights sum to one, so the error stays at the level of a single sample.
  EXPECT_LE(MaxDifference(horizontal, FieldBlurStep(horizontalIn, 1.0f / float(w), 0.0f, 0.0f)), 1.5e-3f);
  EXPECT_LE(MaxDifference(vertical, FieldBlurStep(horizontal, 0.0f, 1.0f / float(h), 1.0f)), 1.5e-3f);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Read at texel centres through the filter and stored again: one half-float step.
      EXPECT_NEAR(vertical.At(x, y).r, horizontalIn.At(x, y).r, 5e-4f) << "r passes through";
      EXPECT_NEAR(vertical.At(x, y).a, horizontalIn.At(x, y).a, 5e-4f) << "a passes through";
    }
  }
}

TEST_F(MaskPassesGLTest, BlursGiveTheFilteredProgramsFieldUpToTheBorders) {
  // Odd sizes smaller than the wide kernel's reach, a body touching two edges and a
  // speckle, so every tap clamps somewhere.
  const int w = 53, h = 31;
  CpuImage mask(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      float body = std::clamp(1.0f - (std::hypot(float(x) - 40.0f, float(y) - 26.0f) - 9.0f) / 4.0f, 0.0f, 1.0f);
      float speckle = float((x * 7 + y * 3) % 5) * 0.05f;
      mask.Put(x, y, {std::max(body, speckle), 0.0f, 0.0f, 0.2f + 0.6f * body});
    }
  }
  ffglex::FFGLShader filtered;
  ASSERT_TRUE(filtered.Compile(glsl::kPassVS, glsl::kFieldBlurFilteredFS));
  passes::FieldBlurPass blur;
  ASSERT_TRUE(blur.Init());
  using Blur = passes::FieldBlurPass::Uniforms;
  auto runFiltered = [&](GLuint source, const RenderTarget& target, const Blur& uniforms) {
    gpu::FullScreenPass pass(target, filtered);
    pass.BindInput(0, "src", source);
    filtered.Set("dir", uniforms.dir[0], uniforms.dir[1]);
    filtered.Set("passIndex", uniforms.passIndex);
    pass.Draw(quad_);
  };
  RenderTarget& input = Upload(mask, GL_RGBA16F);
  RenderTarget& horizontal = Target(w, h, GL_RGBA16F);
  RenderTarget& vertical = Target(w, h, GL_RGBA16F);
  RenderTarget& filteredHorizontal = Target(w, h, GL_RGBA16F);
  RenderTarget& filteredVertical = Target(w, h, GL_RGBA16F);
  blur.Run(quad_, input.Texture(), horizontal, Blur::Horizontal(1.0f / float(w)));
  blur.Run(quad_, horizontal.Texture(), vertical, Blur::Vertical(1.0f / float(h)));
  runFiltered(input.Texture(), filteredHorizontal, Blur::Horizontal(1.0f / float(w)));
  runFiltered(filteredHorizontal.Texture(), filteredVertical, Blur::Vertical(1.0f / float(h)));
  EXPECT_NO_GL_ERROR("blurs");
  // Float rounding of the filter weights can tip the half-float storage by one step (9.8e-4
  // at 1); a texel read from the wrong place would differ by tenths.
  EXPECT_LE(MaxDifference(Read(horizontal), Read(filteredHorizontal)), 1e-3f);
  EXPECT_LE(MaxDifference(Read(vertical), Read(filteredVertical)), 1e-3f);
  blur.Clean();
  filtered.FreeGLResources();
}

TEST_F(MaskPassesGLTest, FullFrameChainIsOneEverywhereWithLumaInAlpha) {
  const Texel grey{0.3f, 0.3f, 0.3f, 0.6f};  // premultiplied; straight luma 0.5
  RenderTarget& source = Upload(Constant(40, 20, grey), GL_RGBA32F);
  RenderTarget& workA = Target(20, 10, GL_RGBA16F);
  RenderTarget& workB = Target(20, 10, GL_RGBA16F);
  passes::MaskPass mask;
  passes::FieldBlurPass blur;
  ASSERT_TRUE(mask.Init());
  ASSERT_TRUE(blur.Init());
  passes::MaskPass::Uniforms uniforms;
  uniforms.fieldTexel[0] = 1.0f / 20.0f;
  uniforms.fieldTexel[1] = 1.0f / 10.0f;
  uniforms.maskMode = 2.0f;
  mask.Run(quad_, source.Texture(), workA, uniforms);
  blur.Run(quad_, workA.Texture(), workB, passes::FieldBlurPass::Uniforms::Horizontal(1.0f / 20.0f));
  blur.Run(quad_, workB.Texture(), workA, passes::FieldBlurPass::Uniforms::Vertical(1.0f / 10.0f));
  CpuImage out = Read(workA);
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 20; ++x) {
      Texel t = out.At(x, y);
      // Clamped sampling keeps a constant constant; only half-float rounding remains.
      EXPECT_NEAR(t.r, 1.0f, 1e-3f);
      EXPECT_NEAR(t.g, 1.0f, 1e-3f);
      EXPECT_NEAR(t.b, 1.0f, 1e-3f);
      EXPECT_NEAR(t.a, 0.3f, 1e-3f);
    }
  }
  mask.Clean();
  blur.Clean();
}

TEST_F(MaskPassesGLTest, FieldStabiliserFollowsTheReferenceAndWarmsUpOnTheThirdPass) {
  const int w = 8, h = 4;
  PingPongPair& pair = Pair(Constant(w, h, {}), GL_RGBA16F);
  passes::FieldStabiliserPass stab;
  ASSERT_TRUE(stab.Init());
  const float amin = passes::FieldStabiliserAmin(0.8f, 1.0f / 60.0f);
  const float expectedWarm[] = {0, 0, 1, 1, 1};
  for (int frame = 0; frame < 5; ++frame) {
    // Small drifts (below 0.06) in some texels, jumps (above 0.35) in others.
    CpuImage current(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        float v = (x < 4) ? 0.5f + 0.02f * float(frame) : ((frame + x + y) % 2 ? 0.9f : 0.1f);
        current.Put(x, y, {v, 1.0f - v, 0.25f + 0.01f * float(frame), v * 0.5f});
      }
    RenderTarget& workA = Upload(current, GL_RGBA16F);
    CpuImage currentStored = Read(workA), previous = Read(pair.Current());
    EXPECT_EQ(pair.Warm(), expectedWarm[frame]) << "frame " << frame;
    float warm = pair.Warm();
    stab.Run(quad_, workA.Texture(), pair, {amin});
    CpuImage expected = FieldStabiliserStep(currentStored, previous, amin, warm);
    // Half-float storage of the result.
    EXPECT_LE(MaxDifference(Read(pair.Current()), expected), 1e-3f) << "frame " << frame;
  }
  stab.Clean();
  EXPECT_NO_GL_ERROR("field stabiliser");
}

TEST_F(MaskPassesGLTest, FieldStabiliserKeepsTheFrameRateIndependentShare) {
  struct RateCase {
    float dt;
    float kept;  // share of the previous value kept where changes are small
  };
  const RateCase cases[] = {{1.0f / 60.0f, 0.72f}, {1.0f / 30.0f, 0.72f * 0.72f}};
  passes::FieldStabiliserPass stab;
  ASSERT_TRUE(stab.Init());
  for (const RateCase& c : cases) {
    PingPongPair& pair = Pair(Constant(4, 4, {0.5f, 0.5f, 0.5f, 0.5f}), GL_RGBA16F);
    pair.warmUp = 0;
    RenderTarget& current = Upload(Constant(4, 4, {0.55f, 0.55f, 0.55f, 0.55f}), GL_RGBA16F);
    stab.Run(quad_, current.Texture(), pair, {passes::FieldStabiliserAmin(0.8f, c.dt)});
    // 0.05 is below the 0.06 where the change starts to be followed faster.
    float expected = 0.5f * c.kept + 0.55f * (1.0f - c.kept);
    for (float v : ReadTarget(pair.Current())) EXPECT_NEAR(v, expected, 1e-3f) << "dt " << c.dt;  // half floats
  }
  stab.Clean();
}

TEST_F(MaskPassesGLTest, InputStabiliserFollowsTheReferenceOverFrames) {
  const int w = 16, h = 8;
  PingPongPair& pair = Pair(Constant(w, h, {}), GL_RGBA8);
  passes::InputStabiliserPass stab;
  ASSERT_TRUE(stab.Init());
  const float amin = passes::InputStabiliserAmin(0.8f, 1.0f / 60.0f);
  for (int frame = 0; frame < 5; ++frame) {
    CpuImage input = Performer(w, h, frame);
    RenderTarget& source = Upload(input, GL_RGBA32F);
    CpuImage previous = Read(pair.Current());
    float warm = pair.Warm();
    EXPECT_EQ(warm, frame < 2 ? 0.0f : 1.0f) << "frame " << frame;
    stab.Run(quad_, source.Texture(), pair, {amin});
    CpuImage expected = InputStabiliserStep(input, previous, amin, warm);
    for (float& v : expected.texels) v = StoreUnorm8(v);
    // 8-bit storage: the driver may round a value on a half step the other way.
    EXPECT_LE(MaxDifference(Read(pair.Current()), expected), 1.01f / 255.0f) << "frame " << frame;
  }
  stab.Clean();
  EXPECT_NO_GL_ERROR("input stabiliser");
}

TEST_F(MaskPassesGLTest, InputStabiliserTakesColourFromThePreviousFrameWhereNearlyTransparent) {
  // Previous: opaque red-ish; current: almost transparent green.
  PingPongPair& pair = Pair(Constant(4, 4, {0.8f, 0.2f, 0.0f, 1.0f}), GL_RGBA8);
  pair.warmUp = 0;
  RenderTarget& source = Upload(Constant(4, 4, {0.0f, 0.01f, 0.0f, 0.01f}), GL_RGBA32F);
  passes::InputStabiliserPass stab;
  ASSERT_TRUE(stab.Init());
  stab.Run(quad_, source.Texture(), pair, {passes::InputStabiliserAmin(0.8f, 1.0f / 60.0f)});
  stab.Clean();
  // |0.01 - 1| is above 0.45: the alpha drop is taken at once, in the previous colour.
  CpuImage out = Read(pair.Current());
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) {
      Texel t = out.At(x, y);
      EXPECT_NEAR(t.a, 0.01f, 0.5f / 255.0f);  // 8-bit storage
      EXPECT_NEAR(t.r, StoreUnorm8(0.8f * 0.01f), 0.5f / 255.0f);
      EXPECT_NEAR(t.g, StoreUnorm8(0.2f * 0.01f), 0.5f / 255.0f);
    }
  }
}

TEST_F(MaskPassesGLTest, PassesLeaveTheHostStateAsFound) {
  RenderTarget& host = Target(8, 8, GL_RGBA8);
  RenderTarget& source = Upload(Performer(8, 8, 1), GL_RGBA32F);
  PingPongPair& pair = Pair(Constant(8, 8, {}), GL_RGBA16F);
  glBindFramebuffer(GL_FRAMEBUFFER, host.Framebuffer());
  glViewport(1, 2, 5, 6);
  passes::FieldStabiliserPass stab;
  ASSERT_TRUE(stab.Init());
  stab.Run(quad_, source.Texture(), pair, {0.5f});
  ExpectStateAfterPass(host.Framebuffer(), {1, 2, 5, 6}, 2);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  stab.Clean();
  EXPECT_NO_GL_ERROR("state check");
}

TEST_F(MaskPassesGLTest, UnitsOnOneContextShareTheirProgramAndCleanReleasesIt) {
  passes::MaskPass first, second;
  ASSERT_TRUE(first.Init());
  ASSERT_TRUE(second.Init());
  EXPECT_TRUE(first.IsReady());
  second.Clean();
  EXPECT_FALSE(second.IsReady());
  EXPECT_TRUE(first.IsReady());
  first.Clean();
}

}  // namespace
}  // namespace vyr::test
