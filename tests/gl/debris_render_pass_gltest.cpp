#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "framework/debris/debris_material.h"
#include "framework/debris/debris_programs.h"
#include "framework/debris/debris_render_pass.h"
#include "framework/debris/debris_shape.h"
#include "glsl/kDebrisRenderReferenceFS.h"
#include "kit/ffglex/FFGLScopedBindings.h"
#include "tests/gl/debris_render_fixture.h"
#include "tests/gl/gpu_test_support.h"
#include "tests/support/debris_scene.h"
#include "tests/support/gl_test.h"
#include "tests/support/glsl_runner.h"

namespace vyr::test {
namespace {

using debris::DebrisMaterial;
using debris::DebrisMaterials;

constexpr float kStep = 1.0f / 255.0f;
// Output target and the viewport inside it: an origin off zero and an odd height.
constexpr int kTargetW = 200, kTargetH = 116;
constexpr GLint kViewport[4] = {9, 7, 180, 101};
constexpr int kEffectW = 128, kEffectH = 72;  // smaller than the output: the pass upscales

struct Pixels {
  int width = 0, height = 0;
  std::vector<float> rgba;
  const float* At(int x, int y) const { return &rgba[(size_t(y) * width + x) * 4]; }
};

class DebrisRenderPassGLTest : public DebrisRenderGLTest {
 protected:
  DebrisRenderPassGLTest() : DebrisRenderGLTest(kEffectW, kEffectH, kTargetW, kTargetH, 1234) {}

  // The viewport's pixels after the production pass (or the reference) drew into a cleared target.
  Pixels Draw(const DebrisMaterial& material, float ptime = 3.3f, float lastDt = 1.0f / 60.0f, bool reference = false) {
    return Viewport(Render(material, ptime, lastDt, reference, kViewport, {0.25f, 0.5f, 0.75f, 0.5f}));
  }
  Pixels DrawReference(const DebrisMaterial& material, float ptime = 3.3f, float lastDt = 1.0f / 60.0f) {
    return Draw(material, ptime, lastDt, true);
  }
  static Pixels Viewport(std::vector<float> target) {
    Pixels all{kTargetW, kTargetH, std::move(target)};
    Pixels view{kViewport[2], kViewport[3], {}};
    for (int y = 0; y < view.height; ++y)
      for (int x = 0; x < view.width; ++x) {
        const float* p = all.At(x + kViewport[0], y + kViewport[1]);
        view.rgba.insert(view.rgba.end(), p, p + 4);
      }
    return view;
  }

  // Pixel position of frame uv (x, y) in the viewport.
  static int Px(float u) { return int(u * kViewport[2]); }
  static int Py(float v) { return int(v * kViewport[3]); }
};

float MaxDifference(const Pixels& a, const Pixels& b) {
  float worst = 0;
  for (size_t i = 0; i < a.rgba.size(); ++i) worst = std::max(worst, std::fabs(a.rgba[i] - b.rgba[i]));
  return worst;
}

// Share of channels where two pictures differ by more than a rounding step.
float ChangedShare(const Pixels& a, const Pixels& b) {
  size_t changed = 0;
  for (size_t i = 0; i < a.rgba.size(); ++i) changed += std::fabs(a.rgba[i] - b.rgba[i]) > kStep;
  return float(changed) / float(a.rgba.size());
}

const DebrisMaterial& Row(int row) { return DebrisMaterials()[size_t(row)]; }
constexpr int kWater = 3, kLight = 6, kSparks = 7, kDigital = 9;

TEST_F(DebrisRenderPassGLTest, ReferencePassesTheReferenceFrontEnd) {
  std::string log;
  EXPECT_TRUE(ValidateFragmentWithGlslang(debris::DebrisProgramText(glsl::kDebrisRenderReferenceFS), &log)) << log;
}

// Every material (so every shape), over each kind of effect frame, with random pieces: the
// production pass gives the reference's picture, and that picture is a valid premultiplied colour.
TEST_F(DebrisRenderPassGLTest, MatchesTheReferenceAndStaysPremultiplied) {
  const EffectKind kinds[] = {EffectKind::kTransparent, EffectKind::kOpaque, EffectKind::kPartial};
  for (int row = 0; row < debris::kDebrisMaterialCount; ++row) {
    for (EffectKind kind : kinds) {
      SCOPED_TRACE("row " + std::to_string(row) + " effect " + std::to_string(int(kind)));
      scene_.SetEffect(kind, random_);
      scene_.SetPieces(RandomPieces(random_));
      float ptime = std::uniform_real_distribution<float>(0.0f, 4000.0f)(random_);
      float lastDt = row % 2 ? 1.0f / 15.0f : 1.0f / 60.0f;
      Pixels production = Draw(Row(row), ptime, lastDt);
      Pixels reference = DrawReference(Row(row), ptime, lastDt);
      // Both run the same formulas; only the compiler's ordering differs.
      EXPECT_LE(MaxDifference(production, reference), kStep);
      for (size_t i = 0; i < production.rgba.size(); i += 4) {
        const float* p = &production.rgba[i];
        ASSERT_TRUE(p[3] >= 0.0f && p[3] <= 1.0f) << "alpha " << p[3];
        for (int c = 0; c < 3; ++c) ASSERT_TRUE(p[c] >= 0.0f && p[c] <= p[3]) << "channel " << p[c] << " alpha " << p[3];
      }
    }
  }
}

// The pieces must show at all for the comparison above to mean anything.
TEST_F(DebrisRenderPassGLTest, RandomPiecesChangeThePicture) {
  scene_.SetPieces(RandomPieces(random_));
  Pixels withPieces = Draw(Row(0));
  scene_.SetPieces(DebrisPieces());
  EXPECT_GT(ChangedShare(withPieces, Draw(Row(0))), 0.01f);
}

// Over an opaque effect, behind pieces, their glow and the floor shadow are hidden: removing
// them changes nothing, removing the front pieces leaves the effect alone.
TEST_F(DebrisRenderPassGLTest, OverAnOpaqueEffectOnlyFrontPiecesShow) {
  scene_.SetEffect(EffectKind::kOpaque, random_);
  DebrisPieces all = RandomPieces(random_);
  DebrisPieces front = all, behind = all;
  for (int i = 0; i < 96; ++i) (all[size_t(i)].z < -0.05f ? behind : front)[size_t(i)].life = 0.0f;
  for (int row : {0, kLight, kSparks}) {
    SCOPED_TRACE(row);
    scene_.SetPieces(all);
    Pixels allPieces = Draw(Row(row));
    scene_.SetPieces(front);
    EXPECT_EQ(MaxDifference(allPieces, Draw(Row(row))), 0.0f);
    scene_.SetPieces(behind);
    Pixels behindOnly = Draw(Row(row));
    scene_.SetPieces(DebrisPieces());
    EXPECT_EQ(MaxDifference(behindOnly, Draw(Row(row))), 0.0f);
    EXPECT_GT(ChangedShare(allPieces, behindOnly), 0.01f);
  }
}

// Pixel blocks vanish in about 18% of the fifteenth-of-a-second slots, each on its own.
TEST_F(DebrisRenderPassGLTest, PixelBlocksBlinkOutInAboutOneSlotInFive) {
  DebrisPieces pieces;
  const int slots[] = {5, 50};
  for (int i : slots) {
    DebrisPiece& p = pieces[size_t(i)];
    p.x = i == 5 ? 0.3f : 0.7f;
    p.y = 0.5f;
    p.life = 1.0f;
    p.size = 0.08f;  // in the body's plane (z 0), so drawn where it is
  }
  scene_.SetPieces(pieces);
  constexpr int kSlots = 240;
  int hidden[2] = {0, 0}, different = 0;
  for (int slot = 0; slot < kSlots; ++slot) {
    Pixels picture = Draw(Row(kDigital), (float(slot) + 0.5f) / 15.0f + 1000.0f);
    bool gone[2];
    for (int k = 0; k < 2; ++k) {
      gone[k] = picture.At(Px(k == 0 ? 0.3f : 0.7f), Py(0.5f))[3] == 0.0f;
      hidden[k] += gone[k];
    }
    different += gone[0] != gone[1];
  }
  for (int k = 0; k < 2; ++k) {
    float share = float(hidden[k]) / kSlots;
    EXPECT_GT(share, 0.11f) << "piece " << slots[k];
    EXPECT_LT(share, 0.25f) << "piece " << slots[k];
  }
  EXPECT_GT(different, kSlots / 10);
}

// A piece just above the floor darkens the floor below it, far outside its reach; the floor
// line is projected like the piece, so a far piece's shadow lies under it, not at the frame's
// bottom.
TEST_F(DebrisRenderPassGLTest, NearTheFloorAPieceCastsItsShadowOutsideItsReach) {
  struct Case {
    float z;
    float shadowV;  // uv y of the projected floor line: 0.5 + (0.03 - 0.5) * persp
  };
  for (Case c : {Case{0.0f, 0.03f}, Case{1.0f, 0.5f - 0.47f * 2.0f / 3.0f}}) {
    SCOPED_TRACE(c.z);
    DebrisPieces pieces;
    DebrisPiece& p = pieces[40];
    p.x = 0.5f;
    p.y = 0.1f;        // 0.07 above the floor
    p.size = 0.035f;   // reach 1.7 x size: below 0.07 / persp
    p.life = 1.0f;
    p.z = c.z;
    scene_.SetPieces(pieces);
    Pixels production = Draw(Row(0));
    EXPECT_LE(MaxDifference(production, DrawReference(Row(0))), kStep);
    // The darkest floor pixel of the piece's column, at or below the floor band.
    int column = Px(0.5f), darkest = 0;
    for (int y = 0; y <= Py(c.shadowV + 0.03f); ++y)
      if (production.At(column, y)[3] > production.At(column, darkest)[3]) darkest = y;
    const float* shadow = production.At(column, darkest);
    EXPECT_GT(shadow[3], 0.1f);
    EXPECT_EQ(shadow[0], 0.0f);
    EXPECT_LE(std::abs(darkest - Py(c.shadowV)), 1);
    EXPECT_EQ(production.At(Px(0.2f), darkest)[3], 0.0f);
  }
}

// Drops and sparks stretch along their own travel; the motion blur squeeze, which would
// lengthen them by (1 + blurLen) more, is not applied to them.
TEST_F(DebrisRenderPassGLTest, DropsAndSparksGetNoBlurSqueeze) {
  const float aspect = float(kEffectW) / float(kEffectH);
  const float size = 0.05f, lastDt = 1.0f / 15.0f;
  struct Case {
    int row;
    float speed;     // P units per second, along +x
    float ahead;     // how far ahead of the centre the shape ends, frame heights
  };
  auto blur = [&](float speed) { return speed * lastDt * 0.5f / size; };
  const float waterStretch = Row(kWater).mStretch, sparkStretch = Row(kSparks).mStretch;
  const Case cases[] = {
      {kWater, 1.0f, size * (1.0f + waterStretch * 8.0f + blur(1.0f))},
      {kSparks, 1.0f, size * 0.3f * (1.0f + sparkStretch * 14.0f + blur(1.0f))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    DebrisPieces pieces;
    DebrisPiece& p = pieces[7];
    p.x = 0.3f;
    p.y = 0.5f;
    p.vx = c.speed / aspect;
    p.size = size;
    p.life = 1.0f;
    scene_.SetPieces(pieces);
    Pixels picture = Draw(Row(c.row), 3.3f, lastDt);
    float centre = 0.3f * aspect;
    auto alphaAt = [&](float px) { return picture.At(Px(px / aspect), Py(0.5f))[3]; };
    EXPECT_GT(alphaAt(centre + 0.5f * c.ahead), 0.02f);
    // One output pixel past the end: with the squeeze the shape would reach (1 + blurLen) x further.
    EXPECT_EQ(alphaAt(centre + c.ahead + 1.5f / float(kViewport[3])), 0.0f);
    EXPECT_GT(c.ahead * blur(c.speed), 5.0f / float(kViewport[3]));
  }
}

// The widened reach keeps what every shape draws (snapped pixel blocks growing at end of life,
// the point light's halo, soft drops, gas and grains, swaying leaves), and the production
// pass's tighter areas (capsules around drops and sparks, gas puffs at their own size) keep
// what those pieces draw: the reference without any reach test differs from both by less
// than half a step.
TEST_F(DebrisRenderPassGLTest, ReachAndCapsulesCutNothingVisible) {
  DebrisRenderReference unbounded;
  ASSERT_TRUE(unbounded.Init("#define REACH_TEST 0\n"));
  for (int row = 0; row < debris::kDebrisMaterialCount; ++row) {
    SCOPED_TRACE(row);
    for (float life : {1.0f, 0.21f, 0.05f}) {
      DebrisPieces pieces = RandomPieces(random_);
      for (DebrisPiece& p : pieces)
        if (p.life > 0.0f) p.life = life;
      scene_.SetPieces(pieces);
      Pixels bounded = DrawReference(Row(row), 7.0f, 1.0f / 15.0f);
      Pixels full = bounded;
      {
        ffglex::ScopedFBOBinding target(output_.Framebuffer());
        unbounded.Run(quad_, scene_.Inputs(Row(row), 7.0f, 1.0f / 15.0f), kViewport);
      }
      Pixels all{kTargetW, kTargetH, ReadTarget(output_)};
      for (int y = 0; y < full.height; ++y)
        for (int x = 0; x < full.width; ++x)
          std::copy_n(all.At(x + kViewport[0], y + kViewport[1]), 4, &full.rgba[(size_t(y) * full.width + x) * 4]);
      EXPECT_LT(MaxDifference(bounded, full), 0.5f * kStep);
      const int shape = Row(row).mShape;
      if (shape == debris::kDrop || shape == debris::kGas || shape == debris::kSpark) {  // cut further in production
        EXPECT_LT(MaxDifference(Draw(Row(row), 7.0f, 1.0f / 15.0f), full), 0.5f * kStep) << "production";
      }
    }
  }
  unbounded.Clean();
}

TEST_F(DebrisRenderPassGLTest, LeavesStateAsFoundAndFollowsViewportSizes) {
  scene_.SetPieces(RandomPieces(random_));
  GLint hostViewport[4] = {3, 4, 50, 60};
  glViewport(hostViewport[0], hostViewport[1], hostViewport[2], hostViewport[3]);
  ffglex::ScopedFBOBinding target(output_.Framebuffer());
  const GLint sizes[][4] = {{0, 0, 64, 48}, {5, 6, 100, 80}, {0, 0, 64, 48}};
  for (const GLint* viewport : sizes) {
    EXPECT_TRUE(pass_.Run(quad_, scene_.Inputs(Row(kSparks), 1.0f, 1.0f / 60.0f), viewport));
    EXPECT_NO_GL_ERROR("run");
    ExpectStateAfterPass(output_.Framebuffer(), hostViewport, 7);
  }
  debris::DebrisRenderInputs noMaterial = scene_.Inputs(Row(0), 1.0f, 1.0f / 60.0f);
  noMaterial.material = nullptr;
  EXPECT_FALSE(pass_.Run(quad_, noMaterial, sizes[0]));
  glViewport(0, 0, kTargetW, kTargetH);
}

TEST_F(DebrisRenderPassGLTest, CleanReleasesOneInstanceAndSparesTheOther) {
  debris::DebrisRenderPass second;
  ASSERT_TRUE(second.Init());
  EXPECT_TRUE(second.IsReady());
  second.Clean();
  EXPECT_FALSE(second.IsReady());
  EXPECT_FALSE(second.Run(quad_, scene_.Inputs(Row(0), 1.0f, 1.0f / 60.0f), kViewport));
  EXPECT_TRUE(pass_.IsReady());
}

}  // namespace
}  // namespace vyr::test
