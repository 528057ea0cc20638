// A lit debris piece's colour over an opaque effect frame, worked out from the drawing's
// formulas at the piece's centre: room lighting clipped to 1, the piece's variety, its
// coverage, then the composition, whose clip to alpha is the only one after the lighting.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "framework/debris/debris_material.h"
#include "tests/gl/debris_render_fixture.h"
#include "tests/support/debris_scene.h"

namespace vyr::test {
namespace {

// Odd sizes put a pixel centre at uv (0.5, 0.5), where the piece sits.
constexpr int kWidth = 101, kHeight = 57;
constexpr GLint kViewport[4] = {0, 0, kWidth, kHeight};
constexpr int kFragment = 0;  // irregular chip, lit by the room, neither glowing nor shiny

float SmoothStep(float e0, float e1, float x) {
  const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

struct PieceCase {
  const char* what;
  float life;
  float z;              // below -0.05: in front of the body's plane
  std::array<float, 4> frame;  // opaque effect colour, in 8-bit steps
};

// The centre pixel of a face-on chip (tilt 0, so the key light's dot is Lk.z) of white atlas
// picture, at rest at the frame's centre, with phase `sd`.
std::array<float, 3> ExpectedCentre(const PieceCase& c, float sd) {
  const float y = 0.5f;
  const float diffuse = 0.34f + 0.8f * 0.6202f;
  const float nearFloor = std::exp(-std::max(y - 0.03f, 0.0f) * 10.0f);
  const float variety = 0.72f + 0.56f * (sd * 3.17f - std::floor(sd * 3.17f));
  const float endB = 1.0f - SmoothStep(0.0f, 0.5f, c.life);
  const float blob = 0.85f;  // at the centre
  float m = 1.0f;
  m = (m + (std::min(m, blob) + 0.35f * blob - m) * endB) * (1.0f - 0.85f * endB);
  m *= 1.0f - 0.35f * std::clamp(std::fabs(c.z) * 0.35f, 0.0f, 0.6f);
  m *= SmoothStep(0.0f, 0.3f, c.life);
  std::array<float, 3> out;
  for (int ch = 0; ch < 3; ++ch) {
    // Around the piece the frame is the same opaque colour: env and the floor bounce are it.
    const float env = c.frame[size_t(ch)], bounce = env * 0.25f * nearFloor;
    const float lit = std::min(diffuse + env * 0.45f + bounce, 1.0f);
    out[size_t(ch)] = std::min(lit * variety * m + env * (1.0f - m), 1.0f);
  }
  return out;
}

class DebrisPieceColourGLTest : public DebrisRenderGLTest {
 protected:
  DebrisPieceColourGLTest() : DebrisRenderGLTest(kWidth, kHeight, kWidth, kHeight, 77) {}

  std::array<float, 4> Centre(bool reference) {
    const std::vector<float> pixels =
        Render(debris::DebrisMaterials()[kFragment], 2.0f, 1.0f / 60.0f, reference, kViewport);
    const float* p = &pixels[(size_t(kHeight / 2) * kWidth + kWidth / 2) * 4];
    return {p[0], p[1], p[2], p[3]};
  }
};

// The brightest variety (1.28 at most) lifts a piece lit to 1 above its own alpha; only the
// final picture is clipped, so where the piece covers part of the pixel its light shows in
// full over the frame. Clipping each piece first darkens it by up to 0.28 of its coverage.
TEST_F(DebrisPieceColourGLTest, BrightPieceOverAnOpaqueFrameKeepsItsVarietyUntilTheFinalClip) {
  const float sd = 0.3123f;  // fract(sd * 3.17) = 0.99: variety 1.274
  const PieceCase cases[] = {
      {"grey frame, dying piece", 0.2f, -0.1f, {128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 1}},
      {"coloured frame, dying piece far in front", 0.2f, -1.0f, {200 / 255.0f, 40 / 255.0f, 0, 1}},
      {"dark frame, half-faded piece", 0.35f, -0.5f, {20 / 255.0f, 60 / 255.0f, 100 / 255.0f, 1}},
      {"grey frame, young piece: the sum saturates", 1.0f, -0.1f, {128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 1}},
  };
  for (const PieceCase& c : cases) {
    SCOPED_TRACE(c.what);
    DebrisPieces pieces;
    DebrisPiece& p = pieces[30];
    p.x = 0.5f;
    p.y = 0.5f;
    p.life = c.life;
    p.size = 0.05f;
    p.sd = sd;
    p.z = c.z;
    scene_.SetPieces(pieces);
    scene_.PaintUniform(c.frame, {1, 1, 1, 1});
    const std::array<float, 3> want = ExpectedCentre(c, sd);
    for (bool reference : {false, true}) {
      SCOPED_TRACE(reference ? "reference" : "production");
      const std::array<float, 4> got = Centre(reference);
      EXPECT_EQ(got[3], 1.0f);
      // The production pass layers pieces in half floats (steps of 1/1024 from 1 to 2);
      // nothing is filtered (uniform pictures).
      for (int ch = 0; ch < 3; ++ch) EXPECT_NEAR(got[size_t(ch)], want[size_t(ch)], 1e-3f) << "channel " << ch;
    }
  }
}

}  // namespace
}  // namespace vyr::test
