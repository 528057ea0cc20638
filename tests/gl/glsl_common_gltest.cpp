// The common library's helpers run on the headless context against their formulas.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tests/gl/glsl_case_fixture.h"
#include "tests/gl/glsl_reference.h"

namespace vyr::test {
namespace {

// Distance on the unit circle: a hash result near 0 and one near 1 differ only by rounding.
float WrapDistance(float a, float b) {
  float d = std::fabs(a - b);
  return std::fmin(d, std::fabs(1.0f - d));
}

class GlslCommonGLTest : public GlslCaseGLTest {};

TEST_F(GlslCommonGLTest, HashesFollowTheirFormulasInsideTheUnitRange) {
  std::vector<GlslCase> cases;
  for (float p : {0.0f, 1.0f, -1.0f, 17.0f, 123.0f, -456.0f, 0.5f, 1919.5f, 1e-30f}) {
    for (float q : {0.0f, 3.0f, -7.0f, 1079.5f, 64.25f}) cases.push_back({{p, q, 0, 0}});
  }
  std::vector<Rgba> first = Eval("fragColor = vec4(hash11(a.x), hash21(a.xy), hash22(a.xy));", cases);
  std::vector<Rgba> second = Eval("fragColor = vec4(hash32(a.xy), 0.0);", cases);
  for (size_t i = 0; i < cases.size(); ++i) {
    ref::V2 p{cases[i].a[0], cases[i].a[1]};
    ref::V2 h22 = ref::Hash22(p);
    ref::V3 h32 = ref::Hash32(p);
    float want[7] = {ref::Hash11(p.x), ref::Hash21(p), h22.x, h22.y, h32.x, h32.y, h32.z};
    float got[7] = {first[i][0], first[i][1], first[i][2], first[i][3], second[i][0], second[i][1], second[i][2]};
    for (int k = 0; k < 7; ++k) {
      EXPECT_GE(got[k], 0.0f) << "case " << i << " value " << k;
      EXPECT_LT(got[k], 1.0f) << "case " << i << " value " << k;
      // The last product reaches a few thousand (one ulp 2.4e-4) and carries earlier roundings,
      // which a fused multiply-add on the GPU makes differently: measured up to 3e-3.
      EXPECT_LE(WrapDistance(got[k], want[k]), 5e-3f) << "case " << i << " value " << k;
    }
  }
}

TEST_F(GlslCommonGLTest, ValueNoiseIsContinuousAcrossLatticeLines) {
  std::vector<GlslCase> cases;
  const float eps = 1e-3f;
  for (float k : {-3.0f, 0.0f, 1.0f, 2.0f, 7.0f, 40.0f}) {
    for (float t : {0.1f, 0.5f, 0.77f}) {
      // a: both sides of a vertical lattice line; b: both sides of a horizontal one.
      cases.push_back({{k - eps, k + t, k + eps, k + t}, {k + t, k - eps, k + t, k + eps}});
    }
  }
  std::vector<Rgba> got = Eval(
      "fragColor = vec4(vnoise(a.xy), vnoise(a.zw), vnoise(b.xy), vnoise(b.zw));", cases);
  for (size_t i = 0; i < cases.size(); ++i) {
    const GlslCase& k = cases[i];
    Rgba want{ref::VNoise({k.a[0], k.a[1]}), ref::VNoise({k.a[2], k.a[3]}), ref::VNoise({k.b[0], k.b[1]}),
              ref::VNoise({k.b[2], k.b[3]})};
    // Lattice hashes carry the hash's rounding (see above); interpolation adds none to speak of.
    bool comparable = ref::VNoiseComparable({k.a[0], k.a[1]}) && ref::VNoiseComparable({k.a[2], k.a[3]}) &&
                      ref::VNoiseComparable({k.b[0], k.b[1]}) && ref::VNoiseComparable({k.b[2], k.b[3]});
    if (comparable) {
      EXPECT_TRUE(Near(got[i], want, 5e-3f)) << "case " << i;
    }
    // The slope is bounded by 1.5 per unit, so 2e-3 apart the values differ by at most 3e-3.
    EXPECT_LE(std::fabs(got[i][0] - got[i][1]), 4e-3f) << "case " << i;
    EXPECT_LE(std::fabs(got[i][2] - got[i][3]), 4e-3f) << "case " << i;
    for (float v : got[i]) {
      EXPECT_GE(v, 0.0f);
      EXPECT_LE(v, 1.0f);
    }
  }
}

TEST_F(GlslCommonGLTest, FractalSumsStayInTheirRanges) {
  std::vector<GlslCase> cases;
  for (int j = 0; j < 24; ++j) {
    for (int i = 0; i < 24; ++i) {
      float x = -37.0f + i * 3.17f, y = -11.0f + j * 2.31f;
      cases.push_back({{x, y, 0.37f * x - 0.11f * y, 0.5f * y}});
    }
  }
  std::vector<Rgba> got = Eval("fragColor = vec4(fbm2(a.xy), fbm3(a.xyz), snoise(a.zwx), 0.0);", cases);
  size_t compared = 0;
  for (size_t i = 0; i < cases.size(); ++i) {
    const GlslCase& k = cases[i];
    EXPECT_GE(got[i][0], 0.0f);
    EXPECT_LE(got[i][0], 1.0f);
    EXPECT_GE(got[i][2], -1.0f);
    EXPECT_LE(got[i][2], 1.0f);
    // Octaves mix hashes with the rounding above, weights summing to 1.
    if (ref::Fbm2Comparable({k.a[0], k.a[1]})) {
      ++compared;
      EXPECT_NEAR(got[i][0], ref::Fbm2({k.a[0], k.a[1]}), 5e-3f) << "case " << i;
    }
    // Simplex noise is smooth in its input; the mod-289 permutation is exact in float.
    EXPECT_NEAR(got[i][1], ref::Fbm3({k.a[0], k.a[1], k.a[2]}), 1e-3f) << "case " << i;
    EXPECT_NEAR(got[i][2], ref::SNoise({k.a[2], k.a[3], k.a[0]}), 1e-3f) << "case " << i;
  }
  EXPECT_GT(compared, cases.size() / 2);  // most points are far from any wrap
}

TEST_F(GlslCommonGLTest, CoordinatesGuardAZeroHeight) {
  struct Row {
    float w, h;
  };
  for (Row r : {Row{1920, 1080}, Row{640, 0}, Row{100, 400}}) {
    runner.SetVec2("resolution", r.w, r.h);
    // a.xy: a uv point; a.z: an angle; b.xy: a vector to turn.
    std::vector<GlslCase> cases = {{{0.5f, 0.25f, 0.0f, 0}, {1, 0, 0, 0}},
                                   {{1.0f, 1.0f, 1.5707963f, 0}, {1, 0, 0, 0}},
                                   {{0.2f, 0.9f, -2.0f, 0}, {0.3f, -0.7f, 0, 0}}};
    std::vector<Rgba> coords = Eval(
        "vec2 P = toP(a.xy);\n"
        "fragColor = vec4(ASPECT(), PX(), P.x, toUV(P).x);", cases);
    std::vector<Rgba> turned = Eval("fragColor = vec4(rot2(a.z) * b.xy, toP(a.xy).y, 0.0);", cases);
    float aspect = r.w / std::fmax(r.h, 1.0f), px = 1.0f / std::fmax(r.h, 1.0f);
    for (size_t i = 0; i < cases.size(); ++i) {
      const GlslCase& k = cases[i];
      // Plain products and quotients: a few ulp.
      EXPECT_TRUE(Near(coords[i], {aspect, px, k.a[0] * aspect, k.a[0]}, 1e-6f)) << r.w << "x" << r.h;
      float c = std::cos(k.a[2]), s = std::sin(k.a[2]);
      // cos and sin on llvmpipe are accurate to about 1e-6.
      EXPECT_TRUE(Near(turned[i], {c * k.b[0] - s * k.b[1], s * k.b[0] + c * k.b[1], k.a[1], 0}, 1e-5f));
    }
  }
}

TEST_F(GlslCommonGLTest, ColourRampsAndHexColours) {
  const Rgba A{0.1f, 0.2f, 0.3f, 0}, B{1, 0, 0, 0}, C{0, 1, 0, 0}, D{0.9f, 0.8f, 0.7f, 0};
  struct Row {
    float t;
    Rgba want;
  };
  std::vector<Row> rows = {{-0.5f, A}, {0.0f, A}, {1.0f / 3.0f, B}, {2.0f / 3.0f, C}, {1.0f, D}, {1.5f, D},
                           {0.5f, {0.5f, 0.5f, 0, 0}}};
  std::vector<GlslCase> cases;
  for (const Row& r : rows) cases.push_back({{r.t, 0, 0, 0}});
  std::string declarations =
      "const vec3 A = vec3(0.1, 0.2, 0.3), B = vec3(1.0, 0.0, 0.0), C = vec3(0.0, 1.0, 0.0),\n"
      "           D = vec3(0.9, 0.8, 0.7);\n";
  std::vector<Rgba> got = Eval("fragColor = vec4(grad4(a.x, A, B, C, D), 0.0);", cases, declarations);
  for (size_t i = 0; i < rows.size(); ++i) {
    // Thirds are not exact in float: t * 3 lands within an ulp of the stop.
    EXPECT_TRUE(Near(got[i], rows[i].want, 1e-5f)) << "t = " << rows[i].t;
  }
  std::vector<Rgba> colours = Eval(
      "fragColor = vec4(hex(0xFF8000), luma(a.xyz));", {{{1, 0, 0, 0}}, {{0.2f, 0.4f, 0.6f, 0}}});
  EXPECT_TRUE(Near(colours[0], {1.0f, 128.0f / 255.0f, 0.0f, 0.299f}, 1e-6f));  // exact byte ratios
  EXPECT_NEAR(colours[1][3], 0.299f * 0.2f + 0.587f * 0.4f + 0.114f * 0.6f, 1e-6f);
}

TEST_F(GlslCommonGLTest, PremultipliedHelpersKeepOutputValid) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Row {
    Rgba in, want;
  };
  std::vector<Row> safe = {{{1, 0.5f, 0.2f, 0.3f}, {0.3f, 0.3f, 0.2f, 0.3f}},
                           {{2, 2, 2, 2}, {1, 1, 1, 1}},
                           {{nan, 0.5f, 0.5f, 1}, {0, 0, 0, 0}},
                           {{0.5f, 0.5f, 0.5f, nan}, {0, 0, 0, 0}},
                           {{0.5f, inf, 0.5f, 1}, {0, 0, 0, 0}},
                           {{0.5f, 0.5f, 0.5f, -inf}, {0, 0, 0, 0}},
                           {{-1, 0.25f, 0.5f, 0.5f}, {0, 0.25f, 0.5f, 0.5f}},
                           {{3e38f, 1e-30f, 0, -0.5f}, {0, 0, 0, 0}},
                           {{0, 0, 0, 0}, {0, 0, 0, 0}}};
  std::vector<GlslCase> cases;
  for (const Row& r : safe) cases.push_back({r.in});
  std::vector<Rgba> got = Eval("fragColor = safePM(a);", cases);
  for (size_t i = 0; i < safe.size(); ++i) {
    EXPECT_TRUE(Finite(got[i])) << "case " << i;
    EXPECT_TRUE(Near(got[i], safe[i].want, 0.0f)) << "case " << i;  // clamps and mins are exact
  }

  // outPM(colour, coverage): coverage clamped, colour clamped then scaled.
  std::vector<Rgba> out = Eval("fragColor = outPM(a.rgb, a.a);",
                               {{{0.5f, 2, -1, 1.5f}}, {{0.5f, 0.5f, 0.5f, -0.2f}}, {{0.8f, 0.4f, 0.2f, 0.5f}}});
  EXPECT_TRUE(Near(out[0], {0.5f, 1, 0, 1}, 0.0f));
  EXPECT_TRUE(Near(out[1], {0, 0, 0, 0}, 0.0f));
  EXPECT_TRUE(Near(out[2], {0.4f, 0.2f, 0.1f, 0.5f}, 1e-7f));  // one rounded product

  // over(top, under) = top + under * (1 - top.a).
  std::vector<GlslCase> overCases = {{{0.2f, 0.1f, 0, 0.5f}, {0.4f, 0.4f, 0.4f, 1}},
                                     {{0, 0, 0, 0}, {0.3f, 0.2f, 0.1f, 0.6f}},
                                     {{1, 1, 1, 1}, {0.3f, 0.2f, 0.1f, 0.6f}}};
  std::vector<Rgba> over = Eval("fragColor = over(a, b);", overCases);
  for (size_t i = 0; i < overCases.size(); ++i) {
    Rgba w;
    for (int c = 0; c < 4; ++c) w[c] = overCases[i].a[c] + overCases[i].b[c] * (1 - overCases[i].a[3]);
    EXPECT_TRUE(Near(over[i], w, 1e-6f)) << "case " << i;  // one multiply-add
  }

  // hudOver(col, alpha, hud): a = (straight colour, coverage), b = hud.
  std::vector<GlslCase> hudCases = {{{0.9f, 0.9f, 0.9f, 0}, {0.2f, 0.1f, 0.05f, 0.5f}},   // onto nothing
                                    {{0.9f, 0.9f, 0.9f, 0}, {0, 0, 0, 5e-5f}},           // too faint
                                    {{0.2f, 0.4f, 0.6f, 1}, {0.1f, 0.1f, 0.1f, 0.25f}},
                                    {{0.2f, 0.4f, 0.6f, 0.5f}, {0.5f, 0, 0, 0.5f}}};
  std::vector<Rgba> hud = Eval(
      "vec3 col = a.rgb; float alpha = a.a;\n"
      "hudOver(col, alpha, b);\n"
      "fragColor = vec4(col, alpha);", hudCases);
  for (size_t i = 0; i < hudCases.size(); ++i) {
    const Rgba& col = hudCases[i].a;
    const Rgba& h = hudCases[i].b;
    float na = h[3] + col[3] * (1 - h[3]);
    Rgba w{col[0], col[1], col[2], na};
    if (na > 1e-4f) {
      for (int c = 0; c < 3; ++c) w[c] = (h[c] + col[c] * col[3] * (1 - h[3])) / na;
    }
    EXPECT_TRUE(Near(hud[i], w, 1e-6f)) << "case " << i;  // a handful of roundings
  }
  EXPECT_TRUE(Near(hud[0], {0.4f, 0.2f, 0.1f, 0.5f}, 1e-6f));  // the hud's straight colour
}

TEST_F(GlslCommonGLTest, MaskAtFollowsScopeAndSource) {
  // Input texels (premultiplied), one per case, read at their own uv.
  std::vector<Rgba> texels = {{0.08f, 0.08f, 0.08f, 1},  {0.16f, 0.16f, 0.16f, 1}, {0.12f, 0.12f, 0.12f, 1},
                              {1, 1, 1, 0},              {0.1f, 0.1f, 0.1f, 0.5f},  {0, 0, 0, 0.3f}};
  runner.SetTexture("inputTexture", 0, CaseRow(texels));
  runner.SetFloat("Luma_Key", 0.12f);
  std::vector<GlslCase> cases(texels.size());
  struct Row {
    float scope, source;
    std::vector<float> want;
  };
  std::vector<Row> rows = {
      {0, 0, {1, 1, 1, 1, 1, 1}},                 // "Full Frame": everything is the person
      {0, 1, {1, 1, 1, 1, 1, 1}},
      {1, 0, {1, 1, 1, 0, 0.5f, 0.3f}},           // alpha
      {1, 1, {0, 1, 0.5f, 0, 1, 0}},              // luma key at 0.12; transparent never counts
      {1, 2, {1, 1, 1, 1, 1, 1}},                 // whole-frame code
      {1, 0.6f, {0, 1, 0.5f, 0, 1, 0}}};          // an option index rounds to the nearer one
  for (const Row& r : rows) {
    runner.SetFloat("Scope", r.scope);
    runner.SetFloat("Mask_Source", r.source);
    std::vector<Rgba> got = Eval("fragColor = vec4(maskAt(i_uv / maxUV));", cases);
    for (size_t i = 0; i < texels.size(); ++i) {
      // The luma of 0.12 grey sits mid-ramp up to the rounding of its weights.
      EXPECT_NEAR(got[i][0], r.want[i], 1e-5f) << "scope " << r.scope << " source " << r.source << " texel " << i;
    }
  }
}

TEST_F(GlslCommonGLTest, SrcPMScalesByMaxUVAndStopsAtThePicturesLastTexelCentre) {
  // A texture holding its own texture coordinate, so a filtered read returns where it read.
  const int size = 256;
  FloatImage coords(size, size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) coords.Set(x, y, {(x + 0.5f) / size, (y + 0.5f) / size, 0, 1});
  }
  runner.SetTexture("inputTexture", 0, coords);
  runner.SetVec2("maxUV", 0.5f, 0.75f);
  const float edge = 0.5f / size;  // clamp-to-edge stops at the first texel centre
  // The picture ends at maxUV; beyond it lies padding, never read: reads stop at the last
  // texel centre inside.
  const float lastU = 0.5f - edge, lastV = 0.75f - edge;
  struct Row {
    Rgba uv;
    float u, v;
  };
  std::vector<Row> rows = {{{1.2f, -0.1f, 0, 0}, lastU, edge},
                           {{1, 1, 0, 0}, lastU, lastV},
                           {{0.5f, 0.5f, 0, 0}, 0.25f, 0.375f},
                           {{-3, 7, 0, 0}, edge, lastV},
                           {{0.3f, 0.9f, 0, 0}, 0.15f, 0.675f}};
  std::vector<GlslCase> cases;
  for (const Row& r : rows) cases.push_back({r.uv});
  std::vector<Rgba> got = Eval("fragColor = vec4(srcPM(a.xy).rg, srcRGB(a.xy).rg);", cases);
  for (size_t i = 0; i < rows.size(); ++i) {
    // Linear filtering quantises its weights (llvmpipe: 1/256 of a texel): about 1e-5 here.
    EXPECT_TRUE(Near(got[i], {rows[i].u, rows[i].v, rows[i].u, rows[i].v}, 1e-4f)) << "case " << i;
  }
  // Straight colour of a nearly transparent texel is black, not a huge value.
  runner.SetTexture("inputTexture", 0, CaseRow({{1e-5f, 1e-5f, 1e-5f, 5e-5f}, {0.2f, 0.1f, 0.05f, 0.5f}}));
  runner.SetVec2("maxUV", 1, 1);
  std::vector<Rgba> straight = Eval("fragColor = vec4(srcRGB(i_uv / maxUV), 0.0);", {{}, {}});
  EXPECT_TRUE(Near(straight[0], {0, 0, 0, 0}, 0.0f));
  EXPECT_TRUE(Near(straight[1], {0.4f, 0.2f, 0.1f, 0}, 1e-6f));  // one division
}

TEST_F(GlslCommonGLTest, CellAndEchoReadsPickTheRightTexel) {
  FloatImage cells(4, 3);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 4; ++x) cells.Set(x, y, {float(x), float(y), 0, 1});
  }
  // Linear filtering on purpose: a cell read must not blend.
  runner.SetTexture("stateTex", 8, cells);
  runner.SetTexture("preTex", 4, cells);
  struct Row {
    Rgba p;
    float x, y;
  };
  std::vector<Row> rows = {{{1, 1, 0, 0}, 3, 2},          {{0, 0, 0, 0}, 0, 0},
                           {{0.5f, 0.5f, 0, 0}, 2, 1},    {{-0.2f, 1.7f, 0, 0}, 0, 2},
                           {{0.999f, 0.001f, 0, 0}, 3, 0}, {{1e30f, -1e30f, 0, 0}, 3, 0},
                           {{0.2499f, 0.3334f, 0, 0}, 0, 1}};
  std::vector<GlslCase> cases;
  for (const Row& r : rows) cases.push_back({r.p});
  std::vector<Rgba> got = Eval("fragColor = vec4(stateCell(a.xy).xy, preCell(a.xy).xy);", cases);
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_TRUE(Near(got[i], {rows[i].x, rows[i].y, rows[i].x, rows[i].y}, 0.0f)) << "case " << i;
  }

  for (int i = 0; i < 4; ++i) {
    runner.SetTexture("echoTex" + std::to_string(i), 9 + i, FloatImage(1, 1, {float(i), 0, 0, 1}));
  }
  std::vector<float> index = {0, 1, 2, 3, 7, -1};
  std::vector<float> want = {0, 1, 2, 3, 3, 3};
  std::vector<GlslCase> echoCases;
  for (float i : index) echoCases.push_back({{i, 0.3f, 0.7f, 0}});
  std::vector<Rgba> echo = Eval("fragColor = echoAt(int(a.x), a.yz);", echoCases);
  for (size_t i = 0; i < index.size(); ++i) EXPECT_EQ(echo[i][0], want[i]) << "echoAt(" << index[i] << ")";
}

TEST_F(GlslCommonGLTest, FieldGradientAndBodyMotionInPSpace) {
  // Each mask-field channel linear in uv with its own slope; central differences are exact on it.
  const float slope[4][2] = {{0.3f, 0.1f}, {-0.2f, 0.5f}, {0.8f, -0.4f}, {0.0f, 1.0f}};
  const int w = 64, h = 32;
  FloatImage fieldImage(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      float u = (x + 0.5f) / w, v = (y + 0.5f) / h;
      Rgba t;
      for (int c = 0; c < 4; ++c) t[c] = 0.2f + slope[c][0] * u + slope[c][1] * v;
      fieldImage.Set(x, y, t);
    }
  }
  runner.SetTexture("maskField", 1, fieldImage);
  runner.SetVec2("fieldTexel", 1.0f / w, 1.0f / h);
  std::vector<GlslCase> cases;
  for (int ch = 0; ch < 4; ++ch) {
    cases.push_back({{0.5f, 0.5f, float(ch), 0}});
    cases.push_back({{0.23f, 0.71f, float(ch), 0}});
  }
  std::vector<Rgba> got = Eval("fragColor = vec4(fieldGrad(a.xy, int(a.z)), 0.0, 0.0);", cases);
  for (size_t i = 0; i < cases.size(); ++i) {
    int ch = int(cases[i].a[2]);
    // Filter weights quantised to 1/256 of a texel move each read by up to 2e-5; over a
    // difference 3 texels wide that is about 1e-3 of slope.
    EXPECT_TRUE(Near(got[i], {slope[ch][0], slope[ch][1], 0, 0}, 2e-3f)) << "channel " << ch;
  }

  runner.SetTexture("physField", 5, FloatImage(2, 2, {0.1f, -0.2f, 0.03f, 0.04f}));
  runner.SetVec2("resolution", 200, 100);
  runner.SetFloat("Inertia", 1.5f);
  std::vector<Rgba> motion = Eval("fragColor = vec4(bodyVelP(a.xy), inertiaP(a.xy));", {{{0.4f, 0.6f, 0, 0}}});
  // Gain 1.6 and aspect 2 on velocity; aspect and "Inertia" on the displacement.
  EXPECT_TRUE(Near(motion[0], {0.32f, -0.32f, 0.09f, 0.06f}, 1e-6f));
}

}  // namespace
}  // namespace vyr::test
