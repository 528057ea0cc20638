// Studio 3D relief functions against C++ transcriptions of their formulas, on mask fields whose
// channels are linear in uv (so every difference the functions take is known exactly).
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/gl/glsl_case_fixture.h"
#include "tests/gl/glsl_reference.h"

namespace vyr::test {
namespace {

struct V3 {
  float x, y, z;
};
V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 operator*(V3 a, V3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
V3 operator*(V3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
V3 operator+(V3 a, float s) { return {a.x + s, a.y + s, a.z + s}; }
float Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 Normalize(V3 v) {
  float l = std::sqrt(Dot(v, v));
  return l > 1e-20f ? v * (1.0f / l) : V3{0, 0, 1};
}
V3 Mix(V3 a, V3 b, float t) { return a + (b - a) * t; }
float Clamp01(float v) { return std::min(std::max(v, 0.0f), 1.0f); }
float SafePow(float x, float y) { return std::pow(std::max(x, 1e-30f), y); }
V3 Rgb(const Rgba& c) { return {c[0], c[1], c[2]}; }

// A mask field linear in uv: F(u, v) = base + du * u + dv * v per channel.
struct LinearField {
  Rgba base, du, dv;
  static constexpr int kWidth = 480, kHeight = 270;

  Rgba At(float u, float v) const {
    Rgba f;
    for (int c = 0; c < 4; ++c) f[c] = base[c] + du[c] * u + dv[c] * v;
    return f;
  }
  FloatImage Image() const {
    FloatImage image(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) image.Set(x, y, At((x + 0.5f) / kWidth, (y + 0.5f) / kHeight));
    }
    return image;
  }
  // Differences over +-2 texels, not divided by the distance.
  float Ex(int c) const { return du[c] * 4.0f / kWidth; }
  float Ey(int c) const { return dv[c] * 4.0f / kHeight; }
  float GbX() const { return 0.65f * Ex(2) + 0.35f * Ex(1); }
  float GbY() const { return 0.65f * Ey(2) + 0.35f * Ey(1); }
};

V3 Vol3DRef(V3 col, const LinearField& f, float u, float v, float amt) {
  if (amt <= 0.001f) return col;
  Rgba F = f.At(u, v);
  float inner = F[0] >= 0.2f ? 1.0f : 0.0f;
  float nx = 7 * f.GbX() + 1.2f * f.Ex(0) + 1.8f * f.Ex(3) * inner;
  float ny = 7 * f.GbY() + 1.2f * f.Ey(0) + 1.8f * f.Ey(3) * inner;
  V3 N = Normalize({-nx, -ny, 1});
  V3 Ld = Normalize({-0.45f, 0.55f, 0.7f});
  V3 Hv = Normalize(Ld + V3{0, 0, 1});
  float flatD = 0.3f + Ld.z, flatS = SafePow(Hv.z, 40);
  float dif = (0.3f + Clamp01(Dot(N, Ld))) / flatD;
  float rim = SafePow(1 - Clamp01(N.z), 1.6f);
  float spc = std::max(SafePow(Clamp01(Dot(N, Hv)), 40) - flatS, 0.0f);
  float ao = 0.55f + 0.45f * ref::Smoothstep(0, 0.6f, F[2]);
  V3 lit = col * (dif * ao) + (col * 0.6f + 0.4f) * (rim * 0.7f) + V3{1, 1, 1} * (spc * 0.55f);
  return Mix(col, lit, amt * ref::Smoothstep(0.02f, 0.25f, F[0] + 0.5f * F[1]));
}

Rgba Over(Rgba top, Rgba under) {
  Rgba r;
  for (int c = 0; c < 4; ++c) r[c] = top[c] + under[c] * (1 - top[3]);
  return r;
}

// make3DPM where the outline tube is off (edge 0): relit body and shadow.
Rgba Make3DRef(Rgba fx, const LinearField& f, float u, float v, V3 bodyVel, float relief, float shadow) {
  Rgba F = f.At(u, v);
  float inner = F[0] >= 0.2f ? 1.0f : 0.0f;
  float nx = (7.5f * f.GbX() + 2.2f * f.Ex(3) * inner) * relief;
  float ny = (7.5f * f.GbY() + 2.2f * f.Ey(3) * inner) * relief;
  V3 N = Normalize({-nx, -ny, 1});
  V3 c = fx[3] > 1e-4f ? Rgb(fx) * (1.0f / fx[3]) : V3{0, 0, 0};
  float cm = std::max(c.x, std::max(c.y, c.z));
  V3 hueC = cm > 1e-3f ? c * (1.0f / cm) : V3{1, 1, 1};
  V3 bv = bodyVel * 1.6f;
  V3 Lk = Normalize({-0.45f - 0.5f * bv.x, 0.62f - 0.5f * bv.y, 0.62f});
  V3 Lr = Normalize({0.75f, 0.25f, -0.35f});
  V3 Lf = Normalize({0.5f, -0.3f, 0.8f});
  V3 Hk = Normalize(Lk + V3{0, 0, 1});
  float dk = std::max(Dot(N, Lk), 0.0f), df = std::max(Dot(N, Lf), 0.0f);
  float wrapR = Clamp01((Dot(N, Lr) + 0.55f) / 1.55f);
  float fres = SafePow(1 - std::max(N.z, 0.0f), 2.5f);
  float nh = std::max(Dot(N, Hk), 0.0f);
  float coat = SafePow(nh, 110), broad = SafePow(nh, 14);
  float ao = 0.55f + 0.45f * ref::Smoothstep(0.45f, 0.92f, F[2]);
  V3 lit = c * ((V3{1, 0.96f, 0.9f} * dk + V3{0.75f, 0.85f, 1.0f} * (0.28f * df)) + 0.4f) * ao +
           V3{1, 0.97f, 0.92f} * (0.95f * coat + 0.18f * broad) +
           Mix(V3{0.65f, 0.8f, 1.0f}, hueC, 0.65f) * (fres * wrapR * 0.9f);
  lit = {1 - std::exp(-1.7f * lit.x), 1 - std::exp(-1.7f * lit.y), 1 - std::exp(-1.7f * lit.z)};
  float g = 0.299f * lit.x + 0.587f * lit.y + 0.114f * lit.z;
  lit = (lit - V3{g, g, g}) * 1.18f + g;
  V3 r = Mix(c, lit, Clamp01(1.1f * relief)) * fx[3];
  Rgba res{r.x, r.y, r.z, fx[3]};
  float sh = 0.55f * ref::Smoothstep(0.05f, 0.55f, f.At(u - 0.02f, v + 0.032f)[2]) +
             0.35f * ref::Smoothstep(0.3f, 0.6f, f.At(u - 0.004f, v + 0.006f)[2]);
  float shA = std::min(std::max(sh * shadow, 0.0f), 0.9f) * (1 - res[3]);
  return Over(res, {0, 0, 0, shA});
}

// rimTube3 on a field whose wide blur is b = u; `nz` is its lumps' noise term at the point
// (0 with lumpiness 0).
Rgba RimTubeRef(float u, float width, V3 c0, V3 c1, V3 hi, float gloss, float inset, float nz = 0) {
  if (width <= 0.001f) return {0, 0, 0, 0};
  float hw = 0.05f + 0.14f * width, cb = 0.5f + 0.2f * inset;
  float w = 1 - std::fabs(u - cb) / hw + nz;
  if (w <= 0) return {0, 0, 0, 0};
  float e = 1.5f / LinearField::kWidth;
  float wx = std::fabs(u + e - cb) - std::fabs(u - e - cb);
  float prof = std::sqrt(Clamp01(w));
  V3 N = Normalize({wx / hw * 5 / std::max(prof, 0.2f) + 0.6f * nz, 0.6f * nz, 1});
  V3 Ld = Normalize({-0.4f, 0.6f, 0.7f});
  float df = std::max(Dot(N, Ld), 0.0f);
  V3 R = Ld * -1.0f + N * (2 * Dot(N, Ld));  // reflect(-Ld, N)
  float sp = SafePow(std::max(R.z, 0.0f), 20 + 60 * gloss);
  float fr = (1 - N.z) * (1 - N.z);
  V3 col = Mix(c0, c1, df) * (0.45f + 0.7f * df) + hi * (sp * (0.4f + gloss)) + c1 * (fr * 0.35f);
  float al = ref::Smoothstep(0, 0.15f, w);
  return {col.x * al, col.y * al, col.z * al, al};
}

class GlslReliefGLTest : public GlslCaseGLTest {
 protected:
  void UseField(const LinearField& f) {
    runner.SetTexture("maskField", 1, f.Image());
    runner.SetVec2("fieldTexel", 1.0f / LinearField::kWidth, 1.0f / LinearField::kHeight);
    runner.SetVec2("resolution", 960, 540);
  }
  void UseBodyVelocity(float vx, float vy) { runner.SetTexture("physField", 5, FloatImage(4, 4, {vx, vy, 0, 0})); }
};

// Linear filtering quantises weights to 1/256 of a texel, so a neighbour difference over four
// texels carries up to ~1e-3 of its slope; through the normal that is well under 1e-3 of colour.
constexpr float kShadeTolerance = 2e-3f;

TEST_F(GlslReliefGLTest, Vol3DKeepsAFlatFullFrameAndRelightsASlope) {
  const LinearField flat{{1, 1, 1, 0.4f}, {}, {}};
  const LinearField sloped{{0.6f, 0.4f, 0.3f, 0.2f}, {0.1f, 0.3f, 0.5f, 0.6f}, {-0.05f, 0.2f, 0.25f, -0.3f}};
  const LinearField outside{{0.0f, 0.02f, 0.1f, 0.5f}, {0, 0, 0.2f, 0}, {}};
  const std::vector<Rgba> colours = {{0.8f, 0.4f, 0.1f, 0}, {0, 0, 0, 0}, {1, 1, 1, 0}, {0.2f, 0.9f, 0.5f, 0}};
  struct Row {
    const LinearField* field;
    float amount;
  };
  for (Row r : {Row{&flat, 1.0f}, Row{&flat, 0.4f}, Row{&sloped, 1.0f}, Row{&sloped, 0.6f}, Row{&sloped, 0.001f},
                Row{&outside, 1.0f}}) {
    UseField(*r.field);
    std::vector<GlslCase> cases;
    for (const Rgba& c : colours) {
      for (float u : {0.3f, 0.55f, 0.8f}) cases.push_back({c, {u, 0.4f, r.amount, 0}});
    }
    std::vector<Rgba> got = Eval("fragColor = vec4(vol3D(a.rgb, b.xy, b.z), 0.0);", cases);
    for (size_t i = 0; i < cases.size(); ++i) {
      V3 want = Vol3DRef(Rgb(cases[i].a), *r.field, cases[i].b[0], cases[i].b[1], r.amount);
      EXPECT_TRUE(Finite(got[i]));
      EXPECT_TRUE(Near(got[i], {want.x, want.y, want.z, 0}, kShadeTolerance)) << "amount " << r.amount << " case " << i;
      if (r.field != &sloped || r.amount <= 0.001f) {
        // Unchanged exactly up to rounding: flat field, amount off, or outside the person.
        EXPECT_TRUE(Near(got[i], cases[i].a, 1e-5f)) << "amount " << r.amount << " case " << i;
      }
    }
  }

  // vol3DPM relights the straight colour (black under too little coverage) and keeps coverage.
  UseField(sloped);
  std::vector<Rgba> pm = Eval("fragColor = vol3DPM(a, b.xy, 1.0);",
                              {{{0.2f, 0.1f, 0.05f, 0.5f}, {0.4f, 0.6f}}, {{0.3f, 0.3f, 0.3f, 5e-5f}, {0.4f, 0.6f}}});
  V3 lit = Vol3DRef({0.4f, 0.2f, 0.1f}, sloped, 0.4f, 0.6f, 1.0f);
  EXPECT_TRUE(Near(pm[0], {lit.x * 0.5f, lit.y * 0.5f, lit.z * 0.5f, 0.5f}, kShadeTolerance));
  V3 black = Vol3DRef({0, 0, 0}, sloped, 0.4f, 0.6f, 1.0f);
  EXPECT_TRUE(Near(pm[1], {black.x * 5e-5f, black.y * 5e-5f, black.z * 5e-5f, 5e-5f}, kShadeTolerance));
}

TEST_F(GlslReliefGLTest, Make3DAtZeroStrengthsReturnsItsInput) {
  UseField({{0.6f, 0.5f, 0.55f, 0.3f}, {0.2f, 0.3f, 0.5f, 0.4f}, {0.1f, -0.2f, 0.3f, 0.1f}});
  UseBodyVelocity(0.5f, -0.3f);
  std::vector<GlslCase> cases = {{{0.3f, 0.2f, 0.1f, 0.6f}, {0.5f, 0.5f}},
                                 {{1, 1, 1, 1}, {0.2f, 0.7f}},
                                 {{0.01f, 0.02f, 0.0f, 0.05f}, {0.57f, 0.4f}},
                                 {{0.4f, 0.1f, 0.3f, 0.4f}, {0.9f, 0.1f}}};
  std::vector<Rgba> got = Eval("fragColor = make3DPM(a, b.xy, 0.0, 0.0, 0.0);", cases);
  // Division by coverage and multiplication back: a couple of ulp.
  for (size_t i = 0; i < cases.size(); ++i) EXPECT_TRUE(Near(got[i], cases[i].a, 1e-6f)) << "case " << i;
}

TEST_F(GlslReliefGLTest, Make3DRelightsWithAKeyLightAgainstTheMotion) {
  const LinearField field{{0.7f, 0.6f, 0.5f, 0.2f}, {0.1f, 0.2f, 0.4f, 0.5f}, {0.0f, 0.15f, 0.3f, -0.4f}};
  UseField(field);
  std::vector<GlslCase> cases;
  for (Rgba fx : {Rgba{0.5f, 0.3f, 0.1f, 1.0f}, Rgba{0.2f, 0.2f, 0.3f, 0.5f}, Rgba{0, 0, 0, 0}}) {
    for (float u : {0.3f, 0.6f}) cases.push_back({fx, {u, 0.5f, 0, 0}});
  }
  for (float vx : {0.0f, 0.6f, -0.6f}) {
    UseBodyVelocity(vx, 0.2f);
    std::vector<Rgba> got = Eval("fragColor = make3DPM(a, b.xy, 0.9, 0.0, 0.7);", cases);
    for (size_t i = 0; i < cases.size(); ++i) {
      Rgba want = Make3DRef(cases[i].a, field, cases[i].b[0], cases[i].b[1], {vx, 0.2f, 0}, 0.9f, 0.7f);
      EXPECT_TRUE(Finite(got[i]));
      // Tone mapping and the 110th power of the clear coat amplify the field's rounding a little.
      EXPECT_TRUE(Near(got[i], want, 3e-3f)) << "velocity " << vx << " case " << i;
    }
  }
}

// The wrapper main's Studio 3D step on a flat, opaque interior with the body at rest.
TEST_F(GlslReliefGLTest, Studio3DAtFullStrengthShadesWhiteAndGreyAsSpecified) {
  const LinearField interior{{1, 1, 1, 0.5f}, {}, {}};
  UseField(interior);
  UseBodyVelocity(0, 0);
  runner.SetFloat("Studio_3D", 1.0f);
  std::vector<GlslCase> cases = {{{1, 1, 1, 1}}, {{0.5f, 0.5f, 0.5f, 1}}};
  std::vector<Rgba> got = Eval("fragColor = a;", cases);
  for (size_t i = 0; i < cases.size(); ++i) {
    Rgba want = Make3DRef(cases[i].a, interior, 0.5f, 0.5f, {0, 0, 0}, 0.9f, 0.7f);
    EXPECT_TRUE(Near(got[i], want, 1e-4f)) << "case " << i;  // flat field: no filtering error
  }
  // The stated figures, to their two digits; warmer in red than in blue.
  for (int c = 0; c < 3; ++c) {
    EXPECT_NEAR(got[0][c], 0.88f, 0.005f);
    EXPECT_NEAR(got[1][c], 0.66f, 0.005f);
  }
  EXPECT_GT(got[0][0], got[0][2]);
  EXPECT_GT(got[1][0], got[1][2]);
  EXPECT_EQ(got[0][3], 1.0f);

  runner.SetFloat("Studio_3D", 0.001f);  // at or below 0.001 the relief is skipped
  std::vector<Rgba> off = Eval("fragColor = a;", cases);
  for (size_t i = 0; i < cases.size(); ++i) EXPECT_TRUE(Near(off[i], cases[i].a, 0.0f));
}

TEST_F(GlslReliefGLTest, RimTubeFollowsItsLevelOfTheWideBlur) {
  // Wide blur b = u, so level L of the blur lies at u = L.
  UseField({{0.5f, 0.5f, 0.0f, 0.3f}, {0, 0, 1, 0}, {}});
  const V3 c0{0.1f, 0.2f, 0.3f}, c1{0.6f, 0.8f, 1.0f}, hi{1, 1, 1};
  for (float inset : {0.0f, 1.0f}) {
    const float cb = 0.5f + 0.2f * inset, hw = 0.05f + 0.14f * 1.0f;
    std::vector<GlslCase> cases;
    for (int k = -30; k <= 30; ++k) cases.push_back({{cb + k * 0.01f, 0.5f, inset, 0}});
    std::vector<Rgba> got = Eval(
        "fragColor = rimTube3(a.xy, 1.0, vec3(0.1, 0.2, 0.3), vec3(0.6, 0.8, 1.0), vec3(1.0), 0.9, a.z, 0.0);",
        cases);
    for (size_t i = 0; i < cases.size(); ++i) {
      float u = cases[i].a[0];
      Rgba want = RimTubeRef(u, 1.0f, c0, c1, hi, 0.9f, inset);
      EXPECT_TRUE(Finite(got[i]));
      // The profile slope reads the blur 1.5 texels either side: filtering error as above.
      EXPECT_TRUE(Near(got[i], want, kShadeTolerance)) << "inset " << inset << " u " << u;
      if (std::fabs(u - cb) < 1e-4f) {
        EXPECT_NEAR(got[i][3], 1.0f, 1e-5f) << "centre on level " << cb;
      }
      if (std::fabs(u - cb) > hw * 1.01f) {
        EXPECT_EQ(got[i][3], 0.0f) << "outside the tube at u " << u;
      }
    }
  }
  // Width 0 turns the tube off; lumps keep it finite and its coverage in 0..1.
  std::vector<Rgba> off = Eval("fragColor = rimTube3(a.xy, 0.0, vec3(1.0), vec3(1.0), vec3(1.0), 0.9, 0.0, 0.0);",
                               {{{0.5f, 0.5f}}});
  EXPECT_TRUE(Near(off[0], {0, 0, 0, 0}, 0.0f));
  std::vector<GlslCase> lumpy;
  for (int k = 0; k < 40; ++k) lumpy.push_back({{0.3f + k * 0.01f, 0.2f + k * 0.015f}});
  runner.SetFloat("time", 12.5f);
  std::vector<Rgba> lumps = Eval("fragColor = rimTube3(a.xy, 0.6, vec3(0.2), vec3(0.9), vec3(1.0), 0.9, 0.35, 0.55);",
                                 lumpy);
  for (const Rgba& v : lumps) {
    EXPECT_TRUE(Finite(v));
    EXPECT_GE(v[3], 0.0f);
    EXPECT_LE(v[3], 1.0f);
  }
}

// Studio 3D's outline tube, with the relief and the shadow off: the effect's own colour where
// it is opaque enough, else the input's 0.015 inside the outline (up the wide blur), else grey.
TEST_F(GlslReliefGLTest, Studio3DTubeTakesTheEffectsColourOrTheInputsJustInside) {
  UseField({{0.5f, 0.5f, 0.0f, 0.3f}, {0, 0, 1, 0}, {}});  // wide blur b = u: inside is +u
  const float time = 3.0f, edge = 0.6f, lumpy = 0.55f;
  runner.SetFloat("time", time);
  // Input: below v 0.5 one colour left of u 0.6 and another right of it, at coverage 0.5;
  // transparent above.
  const int inputW = 1000;
  FloatImage input(inputW, 2);
  const V3 left{0.8f, 0.2f, 0.1f}, right{0.2f, 0.7f, 0.9f};
  for (int x = 0; x < inputW; ++x) {
    const V3 c = (x + 0.5f) / inputW < 0.6f ? left : right;
    input.Set(x, 0, {c.x * 0.5f, c.y * 0.5f, c.z * 0.5f, 0.5f});
  }
  runner.SetTexture("inputTexture", 0, input);

  const std::vector<Rgba> effects = {{0.3f, 0.15f, 0.6f, 0.6f}, {0.05f, 0.1f, 0.02f, 0.2f}, {0, 0, 0, 0}};
  std::vector<GlslCase> cases;
  for (const Rgba& fx : effects) {
    for (float v : {0.2f, 0.8f}) {
      for (float u = 0.45f; u < 0.7f; u += 0.005f) {
        if (std::fabs(u + 0.015f - 0.6f) < 0.003f) continue;  // on the input's own edge
        cases.push_back({fx, {u, v, 0, 0}});
      }
    }
  }
  std::vector<Rgba> got = Eval("fragColor = make3DPM(a, b.xy, 0.0, 0.6, 0.0);", cases);
  // The lumps' noise as this GPU computes it (the noise itself is checked on its own): near
  // the tube's rim its coverage ramps ten times faster than the noise.
  std::vector<Rgba> noise = Eval("fragColor = vec4(fbm2(7.0 * toP(b.xy) + vec2(0.0, 0.1 * time)));", cases);
  int fromInside = 0;
  for (size_t i = 0; i < cases.size(); ++i) {
    const Rgba fx = cases[i].a;
    const float u = cases[i].b[0], v = cases[i].b[1];
    const V3 c = fx[3] > 1e-4f ? Rgb(fx) * (1.0f / fx[3]) : V3{0, 0, 0};
    V3 tint{0.6f, 0.6f, 0.6f};
    if (fx[3] > 0.25f) {
      tint = c;
    } else if (v < 0.5f) {
      tint = u + 0.015f < 0.6f ? left : right;
      fromInside += u < 0.6f && u + 0.015f > 0.6f ? 1 : 0;
    }
    const float nz = (noise[i][0] - 0.5f) * lumpy * 1.2f;
    const Rgba rim = RimTubeRef(u, edge, tint * 0.3f, tint * 1.15f + 0.05f, {1, 1, 1}, 0.9f, 0.35f, nz);
    const Rgba want = Over(rim, {c.x * fx[3], c.y * fx[3], c.z * fx[3], fx[3]});
    EXPECT_TRUE(Finite(got[i]));
    // The profile's reads of the blur: filtering error as above.
    EXPECT_TRUE(Near(got[i], want, kShadeTolerance)) << "effect " << fx[3] << " at " << u << ", " << v;
  }
  // Points whose own input is the left colour but whose tube shows the right one.
  EXPECT_GT(fromInside, 2);
}

}  // namespace
}  // namespace vyr::test
