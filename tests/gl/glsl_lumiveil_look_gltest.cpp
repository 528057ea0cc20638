// The light-body look's GLSL as the plugin ships it: its palettes, light body and memory update
// called directly on small synthetic fields, and its composed main program drawn whole.
#include <cmath>
#include <string>
#include <vector>

#include "glsl/kLumiveilLook.h"
#include "tests/gl/glsl_case_fixture.h"
#include "tests/gl/glsl_reference.h"

namespace vyr::test {
namespace {

const float kShadow[5][3] = {{0.05f, 0.15f, 0.9f}, {0.15f, 0.2f, 1.0f}, {0.35f, 0.1f, 0.9f}, {0.15f, 0.15f, 0.9f},
                             {0.9f, 0.2f, 0.6f}};
const float kMain[5][3] = {{0.2f, 1.0f, 0.45f}, {1.0f, 0.92f, 0.1f}, {1.0f, 0.25f, 0.15f}, {1.0f, 0.2f, 0.75f},
                           {0.1f, 0.95f, 1.0f}};
const float kRim[5][3] = {{0.6f, 1.0f, 0.9f}, {1.0f, 0.1f, 0.75f}, {0.65f, 0.3f, 1.0f}, {0.3f, 0.8f, 1.0f},
                          {1.0f, 1.0f, 0.6f}};

float Luma(const float* c) { return 0.299f * c[0] + 0.587f * c[1] + 0.114f * c[2]; }

// The look's functions, with its own main renamed so a test main can call them.
std::string LookFunctions() {
  std::string look = vyr::glsl::kLumiveilLook;
  look.replace(look.find("void main()"), 11, "void lumiveilMain()");
  return look;
}

class GlslLumiveilLookGLTest : public GlslCaseGLTest {
 protected:
  // Full-frame scope over an opaque black input and an interior field, "Depth" 0: the light
  // body is exactly a quarter of the palette's shadow colour, with full coverage.
  void UseShadowOnlyScene() {
    runner.SetFloat("Scope", 0);
    runner.SetFloat("Depth", 0);
    runner.SetFloat("Detail", 0.6f);
    runner.SetTexture("inputTexture", 0, FloatImage(4, 4, {0, 0, 0, 1}));
    runner.SetTexture("maskField", 1, FloatImage(4, 4, {1, 1, 1, 0}));
    runner.SetTexture("stateTex", 8, FloatImage(4, 4, {0, 0, 0, 0}));
    runner.SetFloat("stateDt", 1.0f / 60.0f);
  }

  Rgba StateOf(float palette, float cycle, float beat) {
    runner.SetFloat("Palette", palette);
    runner.SetFloat("Cycle", cycle);
    runner.SetFloat("beatClock", beat);
    return Eval("fragColor = fxState(vec2(0.5));", {{}}, LookFunctions())[0];
  }
};

TEST_F(GlslLumiveilLookGLTest, PalettesGiveTheirRowsAndAnyOtherIndexTheLast) {
  std::vector<float> index = {0, 1, 2, 3, 4, 5, -1, 9};
  std::vector<GlslCase> cases;
  for (float i : index) cases.push_back({{i, 0, 0, 0}});
  const std::string functions = LookFunctions();
  std::vector<Rgba> shadow = Eval("fragColor = vec4(pA(int(a.x)), 0.0);", cases, functions);
  std::vector<Rgba> main = Eval("fragColor = vec4(pB(int(a.x)), 0.0);", cases, functions);
  std::vector<Rgba> rim = Eval("fragColor = vec4(pC(int(a.x)), 0.0);", cases, functions);
  for (size_t i = 0; i < index.size(); ++i) {
    int row = (index[i] >= 0 && index[i] <= 4) ? int(index[i]) : 4;
    for (int c = 0; c < 3; ++c) {
      EXPECT_EQ(shadow[i][c], kShadow[row][c]) << "index " << index[i];
      EXPECT_EQ(main[i][c], kMain[row][c]) << "index " << index[i];
      EXPECT_EQ(rim[i][c], kRim[row][c]) << "index " << index[i];
    }
  }
}

TEST_F(GlslLumiveilLookGLTest, MemoryUpdateTakesTheNearerPaletteOrCyclesWithTheBars) {
  UseShadowOnlyScene();
  struct Row {
    float palette, cycle, beat;
    int want;
  };
  std::vector<Row> rows = {
      {0, 0, 7.3f, 0}, {1.4f, 0, 0, 1}, {1.6f, 0, 0, 2}, {4, 0, 0, 4},          // "Cycle" 0 keeps the choice
      {3, 1, 0.0f, 0}, {3, 1, 0.2f, 0}, {3, 1, 0.5f, 1}, {3, 1, 0.7f, 1},      // a step every half bar
      {3, 1, 1.2f, 2}, {3, 1, 2.2f, 4}, {3, 1, 2.7f, 0},                       // round again after five
      {3, 0.5f, 1.5f, 1}, {3, 0.5f, 0.9f, 0}};                                 // every bar at 0.5
  for (const Row& r : rows) {
    Rgba got = StateOf(r.palette, r.cycle, r.beat);
    const float* s = kShadow[r.want];
    // One product per channel.
    EXPECT_TRUE(Near(got, {0.25f * s[0], 0.25f * s[1], 0.25f * s[2], 1}, 1e-6f))
        << "Palette " << r.palette << " Cycle " << r.cycle << " beatClock " << r.beat;
  }
}

TEST_F(GlslLumiveilLookGLTest, TrailsDecayByTheSameTimeAtAnyFrameRateAndRise) {
  // A transparent input under the "Person" scope gives no body: the result is the old memory.
  runner.SetFloat("Scope", 1);
  runner.SetFloat("Mask_Source", 0);
  runner.SetTexture("inputTexture", 0, FloatImage(4, 4, {0, 0, 0, 0}));
  runner.SetTexture("maskField", 1, FloatImage(4, 4, {0, 0, 0, 0}));
  runner.SetTexture("stateTex", 8, FloatImage(4, 4, {1, 1, 1, 1}));
  struct Row {
    float trail, dt, stated;
  };
  for (Row r : {Row{0.12f, 1.0f / 60, 0.757f}, Row{0.12f, 1.0f / 30, 0.574f}, Row{0.0f, 1.0f / 60, 0.189f},
                Row{1.5f, 1.0f / 60, 0.978f}}) {
    runner.SetFloat("Trail", r.trail);
    runner.SetFloat("stateDt", r.dt);
    Rgba got = Eval("fragColor = fxState(vec2(0.5));", {{}}, LookFunctions())[0];
    float k = std::exp(-r.dt / std::fmax(r.trail * 0.5f, 0.01f));
    EXPECT_TRUE(Near(got, {k, k, k, k}, 1e-6f)) << "Trail " << r.trail << " dt " << r.dt;  // one exp
    EXPECT_NEAR(got[0], r.stated, 5e-4f) << "the stated factor, to its three digits";
  }

  // Old light is read 0.0015 of the frame height lower, so it rises by that much per pass.
  const int rows = 64;
  FloatImage ramp(4, rows);
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < 4; ++x) ramp.Set(x, y, {(y + 0.5f) / rows, 0, 0, 1});
  }
  runner.SetTexture("stateTex", 8, ramp);
  runner.SetFloat("Trail", 1.5f);
  runner.SetFloat("stateDt", 1.0f / 60);
  std::vector<GlslCase> cases = {{{0.5f, 0.3f}}, {{0.5f, 0.5f}}, {{0.2f, 0.77f}}};
  std::vector<Rgba> got = Eval("fragColor = fxState(a.xy);", cases, LookFunctions());
  const float k = std::exp(-(1.0f / 60) / 0.75f);
  for (size_t i = 0; i < cases.size(); ++i) {
    // Linear filtering quantises weights to 1/256 of a 1/64 step.
    EXPECT_NEAR(got[i][0], k * (cases[i].a[1] - 0.0015f), 1e-4f) << "at v " << cases[i].a[1];
  }

  // The new body wins wherever it is brighter than the faded memory, channel by channel.
  UseShadowOnlyScene();
  runner.SetTexture("stateTex", 8, FloatImage(4, 4, {0.5f, 0.5f, 0.5f, 0.5f}));
  runner.SetFloat("Trail", 0.0f);
  Rgba mixed = StateOf(0, 0, 0);
  const float faded = 0.5f * std::exp(-(1.0f / 60) / 0.01f);
  EXPECT_TRUE(Near(mixed, {std::fmax(0.25f * kShadow[0][0], faded), std::fmax(0.25f * kShadow[0][1], faded),
                           std::fmax(0.25f * kShadow[0][2], faded), 1},
                   1e-6f));
}

TEST_F(GlslLumiveilLookGLTest, LightBodyShadesDepthRimHighlightAndSparkle) {
  // Uniform input colour (no Sobel edge) at coverage 0.8, wide blur rising across u.
  const float straight[3] = {0.6f, 0.5f, 0.3f};
  const float coverage = 0.8f;
  runner.SetTexture("inputTexture", 0,
                    FloatImage(4, 4, {straight[0] * coverage, straight[1] * coverage, straight[2] * coverage, coverage}));
  FloatImage field(64, 4);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 64; ++x) field.Set(x, y, {1, 0.7f, (x + 0.5f) / 64, 0.4f});
  }
  runner.SetTexture("maskField", 1, field);
  runner.SetFloat("Scope", 1);
  runner.SetFloat("Mask_Source", 0);
  runner.SetFloat("Depth", 0.7f);
  runner.SetFloat("Detail", 0.6f);
  runner.SetFloat("time", 0.0f);
  const int p = 2;
  std::vector<GlslCase> cases;
  for (int k = 0; k < 40; ++k) cases.push_back({{(k + 0.5f) / 40, 0.5f}});
  std::vector<Rgba> got = Eval("fragColor = lightBody(a.xy, 2);", cases, LookFunctions());

  const float l = Luma(straight), m = coverage;
  size_t compared = 0;
  for (size_t i = 0; i < cases.size(); ++i) {
    float b = cases[i].a[0];  // the wide blur at this u
    float dep = l + (ref::Smoothstep(0.2f, 0.95f, b) - l) * 0.7f * 0.6f;
    float t = ref::Smoothstep(0.15f, 0.6f, dep), rimZ = ref::Smoothstep(0.55f, 0.15f, b) * m;
    // Sparkle: one texel in ten, from the hash of its pixel position; skip those on the edge.
    float h = ref::Hash21({float(i), 0.0f});
    if (std::fabs(h - 0.9f) < 0.01f || !ref::HashAwayFromWrap(h)) continue;
    ++compared;
    float spk = (h >= 0.9f ? 1.0f : 0.0f) * l * 0.35f;
    Rgba want{0, 0, 0, m};
    for (int c = 0; c < 3; ++c) {
      float col = kShadow[p][c] + (kMain[p][c] - kShadow[p][c]) * t;
      col = col + (kRim[p][c] - col) * 0.75f * rimZ;
      col = col * (0.25f + l) + std::pow(l, 6.0f) * 0.25f + (kMain[p][c] + (1 - kMain[p][c]) * 0.5f) * spk;
      want[c] = std::fmin(std::fmax(col, 0.0f), 1.0f) * m;
    }
    // The blur ramp is read through linear filtering (weights to 1/256 of a texel).
    EXPECT_TRUE(Near(got[i], want, 1e-3f)) << "u " << b;
  }
  EXPECT_GT(compared, cases.size() / 2);
}

TEST_F(GlslLumiveilLookGLTest, EdgeGlowIsASobelOfTheInputLuma) {
  const int size = 16;
  FloatImage input(size, size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      float v = 0.5f + 0.4f * std::sin(0.9f * x + 0.3f * y * y);
      input.Set(x, y, {v, 0.5f * v, 1 - v, 1});
    }
  }
  runner.SetTexture("inputTexture", 0, input);
  runner.SetVec2("resolution", size, size);
  // Straight luma of the input at uv, bilinear with the texture's clamp to edge.
  auto lumaAt = [&](float u, float v) {
    float fx = u * size - 0.5f, fy = v * size - 0.5f;
    int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
    float tx = fx - x0, ty = fy - y0;
    auto tex = [&](int x, int y) {
      Rgba t = input.At(std::min(std::max(x, 0), size - 1), std::min(std::max(y, 0), size - 1));
      return 0.299f * t[0] + 0.587f * t[1] + 0.114f * t[2];
    };
    float top = tex(x0, y0 + 1) + (tex(x0 + 1, y0 + 1) - tex(x0, y0 + 1)) * tx;
    float bottom = tex(x0, y0) + (tex(x0 + 1, y0) - tex(x0, y0)) * tx;
    return bottom + (top - bottom) * ty;
  };
  std::vector<GlslCase> cases;
  for (int k = 0; k < 12; ++k) cases.push_back({{(2.5f + k) / size, (3.5f + (k * 5) % 10) / size, 1.5f, 0}});
  cases.push_back({{0.5f, 0.5f, 1.0f, 0}});
  std::vector<Rgba> got = Eval("fragColor = vec4(edgeMag(a.xy, a.z));", cases, LookFunctions());
  for (size_t i = 0; i < cases.size(); ++i) {
    float u = cases[i].a[0], v = cases[i].a[1], o = cases[i].a[2] / size;
    float tl = lumaAt(u - o, v + o), tc = lumaAt(u, v + o), tr = lumaAt(u + o, v + o);
    float ml = lumaAt(u - o, v), mr = lumaAt(u + o, v);
    float bl = lumaAt(u - o, v - o), bc = lumaAt(u, v - o), br = lumaAt(u + o, v - o);
    float gx = (tr + 2 * mr + br) - (tl + 2 * ml + bl), gy = (tl + 2 * tc + tr) - (bl + 2 * bc + br);
    // Eight filtered reads, each within about 1e-5 of the exact blend.
    EXPECT_NEAR(got[i][0], std::hypot(gx, gy), 2e-4f) << "case " << i;
  }
}

class GlslLumiveilMainGLTest : public GlslProgramGLTest {
 protected:
  // With the plugin's features: relief requested, framework motion parameters.
  FloatImage Draw(int width, int height, const char* look = vyr::glsl::kLumiveilLook) {
    compose::ComposeFeatures features;
    features.relief = true;
    features.motionParameters = true;
    return DrawMain(look, features, width, height);
  }
};

TEST_F(GlslLumiveilMainGLTest, StarsLieInTheSkyAboveTheirThreshold) {
  const int width = 320, height = 240;
  runner.SetTexture("stateTex", 8, FloatImage(8, 8, {0, 0, 0, 0}));
  runner.SetTexture("inputTexture", 0, FloatImage(4, 4, {0.3f, 0.3f, 0.3f, 1}));
  runner.SetFloat("Bg", 1);
  runner.SetFloat("Mix", 1);
  runner.SetFloat("Glow", 0.8f);
  runner.SetFloat("time", 0);
  // The hash of each pixel's star cell as the GPU computes it, so hash rounding (checked by
  // the hash test) cannot blur the threshold here.
  compose::ComposeFeatures features;
  features.relief = true;
  const FloatImage cells = DrawRaw("void main() { vec2 P = toP(i_uv / maxUV);\n"
                                   "  fragColor = vec4(hash32(floor(P / (2.0 * PX()))), 0.0); }\n",
                                   features, width, height);
  int counted[2] = {0, 0};
  for (int s = 0; s < 2; ++s) {
    runner.SetFloat("Stars", float(s));
    const float threshold = 0.9975f - s * 0.002f;
    FloatImage out = Draw(width, height);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        Rgba got = out.At(x, y), h = cells.At(x, y);
        EXPECT_EQ(got[3], 1.0f);  // "Bg" 1: the sky fills every pixel
        if (h[0] >= threshold) {
          ++counted[s];
          float star = (0.4f + 0.6f * h[1]) * (0.7f + 0.3f * std::sin(h[2] * 20));
          // sin on llvmpipe is accurate to about 1e-6.
          EXPECT_NEAR(got[1], 0.01f + 0.95f * star, 1e-5f) << "star at " << x << ", " << y;
        } else {
          // Bare sky, exact up to the division by the coverage 1.
          ASSERT_TRUE(Near(got, {0.01f, 0.01f, 0.02f, 1}, 1e-6f)) << "sky at " << x << ", " << y;
        }
      }
    }
  }
  // Cells are 2 x 2 pixels: every star covers whole cells.
  EXPECT_EQ(counted[0] % 4, 0);
  // One cell in 400 at "Stars" 0, about one in 222 at 1 (4 pixels a cell, 19200 cells).
  EXPECT_GT(counted[0], 4 * 20);
  EXPECT_LT(counted[0], 4 * 80);
  EXPECT_GT(counted[1], counted[0]);
}

TEST_F(GlslLumiveilMainGLTest, MixZeroReturnsTheInputAndBgSetsTheCoverage) {
  const int width = 16, height = 8;
  FloatImage input(width, height), memory(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      float a = float((x + 3 * y) % 5) / 4.0f;
      input.Set(x, y, {0.9f * a * (x % 2), 0.5f * a, 0.2f * a, a});
      memory.Set(x, y, {0.3f, 0.6f * (y % 2), 0.2f, 0.7f});
    }
  }
  input.Set(3, 3, {0.9f, 0.2f, 0.1f, 0.5f});  // brighter than its coverage: made safe
  runner.SetTexture("inputTexture", 0, input);
  runner.SetTexture("stateTex", 8, memory);
  runner.SetFloat("Glow", 1.2f);
  runner.SetFloat("Stars", 1);
  runner.SetFloat("Volume_3D", 0.8f);

  runner.SetFloat("Bg", 1);
  runner.SetFloat("Mix", 0);
  FloatImage out = Draw(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      Rgba in = input.At(x, y), want;
      for (int c = 0; c < 3; ++c) want[c] = std::fmin(in[c], in[3]);
      want[3] = in[3];
      // Straight colour and back: a couple of ulp.
      EXPECT_TRUE(Near(out.At(x, y), want, 1e-6f)) << "at " << x << ", " << y;
    }
  }

  runner.SetFloat("Mix", 1);
  out = Draw(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) EXPECT_EQ(out.At(x, y)[3], 1.0f) << "at " << x << ", " << y;
  }
  // "Bg" 0 over an empty memory: nothing at all.
  runner.SetFloat("Bg", 0);
  runner.SetTexture("stateTex", 8, FloatImage(width, height, {0, 0, 0, 0}));
  out = Draw(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) EXPECT_TRUE(Near(out.At(x, y), {0, 0, 0, 0}, 0.0f)) << "at " << x << ", " << y;
  }
}

}  // namespace
}  // namespace vyr::test
