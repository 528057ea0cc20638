// The safe-math library, reached the way looks reach it: plain pow/sqrt/... in look text,
// redirected by the composition's rewrite.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tests/gl/glsl_case_fixture.h"
#include "tests/gl/glsl_reference.h"

namespace vyr::test {
namespace {

constexpr float kTiny = 1e-30f;
constexpr float kPi = 3.14159265358979f;


struct Family {
  const char* name;
  std::string body;
  std::vector<GlslCase> cases;
  std::function<Rgba(const GlslCase&)> reference;
  float tolerance;
};

class GlslSafeMathGLTest : public GlslCaseGLTest {
 protected:
  void Check(const Family& family) {
    std::vector<Rgba> got = Eval(family.body, family.cases);
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_TRUE(Finite(got[i])) << family.name << " case " << i;
      EXPECT_TRUE(Near(got[i], family.reference(family.cases[i]), family.tolerance))
          << family.name << " case " << i;
    }
  }
};

TEST_F(GlslSafeMathGLTest, PowSqrtLogMatchTheirGuardedFormulas) {
  // pow(a.x, a.y) as float and vec2, pow of the whole vec4 against b, on zeros, tiny, huge,
  // negative bases.
  std::vector<GlslCase> powCases = {
      {{2, 3, 0, 0}, {2, 2, 2, 2}},         {{-2, 3, 0, 0}, {-1, 0, 1e-30f, 4}},
      {{0, 2, 0, 0}, {0.5f, 0.5f, 0.5f, 0.5f}}, {{0, 0, 0, 0}, {1, 1, 1, 1}},
      {{0.5f, -1, 0, 0}, {3, 2, 1, 0}},    {{1e30f, 0.5f, 0, 0}, {1e30f, 9, 16, 1e-20f}},
      {{1e-38f, 0.25f, 0, 0}, {-1e30f, 4, 0.25f, 2}}};
  // Transcendentals on llvmpipe stay within a few ulp; 2e-5 relative leaves room for exp2/log2.
  Check({"pow",
         "vec2 v = pow(a.xy, vec2(a.y, 1.0));\n"
         "vec4 w = pow(b, vec4(0.5));\n"
         "fragColor = vec4(pow(a.x, a.y), v.x, w.x + w.y, w.z + w.w);",
         powCases,
         [](const GlslCase& k) {
           auto p = [](float x, float y) { return std::pow(std::fmax(x, kTiny), y); };
           return Rgba{p(k.a[0], k.a[1]), p(k.a[0], k.a[1]), p(k.b[0], 0.5f) + p(k.b[1], 0.5f),
                       p(k.b[2], 0.5f) + p(k.b[3], 0.5f)};
         },
         2e-5f});

  std::vector<GlslCase> rootCases = {{{4, -1, 0, 1e30f}}, {{-1e30f, 1e-30f, 2, 0.25f}},
                                     {{-0.0f, 1e-38f, 9, -4}}};
  Check({"sqrt",
         "vec3 v = sqrt(a.yzw);\n"
         "fragColor = vec4(sqrt(a.x), v.x, sqrt(a.zw).x, sqrt(a).w);",
         rootCases,
         [](const GlslCase& k) {
           auto s = [](float x) { return std::sqrt(std::fmax(x, 0.0f)); };
           return Rgba{s(k.a[0]), s(k.a[1]), s(k.a[2]), s(k.a[3])};
         },
         2e-5f});

  // log(0) is log(1e-30), about -69.08; log2 of a negative value is log2(1e-30), about -99.66.
  std::vector<GlslCase> logCases = {{{0, 1, 2.718281828f, 8}}, {{-5, 1e30f, 1e-30f, -1e-30f}},
                                    {{1e-38f, 0.5f, 100, 0}}};
  Check({"log",
         "vec3 v = log(a.yzw);\n"
         "vec3 w = log2(a.xyz);\n"
         "fragColor = vec4(log(a.x), v.x, log2(a.w), w.y);",
         logCases,
         [](const GlslCase& k) {
           auto l = [](float x) { return std::log(std::fmax(x, kTiny)); };
           auto l2 = [](float x) { return std::log2(std::fmax(x, kTiny)); };
           return Rgba{l(k.a[0]), l(k.a[1]), l2(k.a[3]), l2(k.a[1])};
         },
         2e-5f});
  std::vector<Rgba> zero = Eval("fragColor = vec4(log(a.x), log2(a.x), log(vec3(a.x)).z, 0.0);",
                                {{{0, 0, 0, 0}}});
  EXPECT_NEAR(zero[0][0], -69.0776f, 1e-3f);  // the stated value, to its printed digits
  EXPECT_NEAR(zero[0][1], -99.6578f, 1e-3f);
  EXPECT_NEAR(zero[0][2], -69.0776f, 1e-3f);
}

TEST_F(GlslSafeMathGLTest, AtanIsZeroOnlyWhenBothArgumentsVanish) {
  std::vector<GlslCase> cases = {
      {{0, 0, 1, 0}},      {{1e-21f, 0, -1, 0}},  {{1e-19f, 0, 1e30f, 0}}, {{0, 1e-21f, 0, 0}},
      {{-1e-21f, -1e-21f, -1e30f, 0}}, {{1, -1, 0.5f, 0}},   {{-1, -1e-25f, -2, 0}}, {{0, -3, 0, 0}}};
  Check({"atan",
         "fragColor = vec4(atan(a.x, a.y), atan (a.z), 0.0, 0.0);",
         cases,
         [](const GlslCase& k) {
           float y = k.a[0], x = k.a[1];
           float two = (std::fabs(x) < 1e-20f && std::fabs(y) < 1e-20f) ? 0.0f : std::atan2(y, x);
           return Rgba{two, std::atan(k.a[2]), 0, 0};
         },
         2e-5f});
  std::vector<Rgba> got = Eval("fragColor = vec4(atan(a.x, a.y), 0.0, 0.0, 0.0);",
                               {{{0, 0, 0, 0}}, {{1e-21f, 0, 0, 0}}, {{1e-19f, 0, 0, 0}}});
  EXPECT_EQ(got[0][0], 0.0f);
  EXPECT_EQ(got[1][0], 0.0f);
  EXPECT_NEAR(got[2][0], kPi / 2, 1e-5f);  // atan's own value, not the fallback
}

TEST_F(GlslSafeMathGLTest, NormalizeFallsBackOnZeroVectors) {
  // The vec3 fallback points at the viewer; vec2 and vec4 fall back to zero.
  std::vector<GlslCase> cases = {{{0, 0, 0, 0}},        {{3, 4, 0, 0}},       {{1e-21f, 0, 0, 0}},
                                 {{-1e18f, 1e18f, 0, 0}}, {{0, 0, -2, 0}},      {{1e-15f, 0, 0, 1e-15f}},
                                 {{1, 1, 1, 1}},        {{-0.0f, 0, 0, 0}}};
  struct Size {
    const char* body;
    int n;
    Rgba fallback;
  };
  // length() of a tiny vector may be computed with flushed denormals; both ways fall back here.
  for (const Size& size : {Size{"fragColor = vec4(normalize(a.xy), 0.0, 0.0);", 2, {0, 0, 0, 0}},
                           Size{"fragColor = vec4(normalize(a.xyz), 0.0);", 3, {0, 0, 1, 0}},
                           Size{"fragColor = normalize(a);", 4, {0, 0, 0, 0}}}) {
    Check({"normalize", size.body, cases,
           [&](const GlslCase& k) {
             float sum = 0;
             for (int i = 0; i < size.n; ++i) sum += k.a[i] * k.a[i];
             float l = std::sqrt(sum);
             Rgba r{};
             for (int i = 0; i < size.n; ++i) r[i] = l > 1e-20f ? k.a[i] / l : size.fallback[i];
             return r;
           },
           1e-5f});  // one division by a square root
  }
}

TEST_F(GlslSafeMathGLTest, SmoothstepHandlesEqualAndReversedEdges) {
  // a = (edge0, edge1, x, -); b = a vector of x values for the float-edge overloads;
  // c = per-component edge1 for the vector-edge overload (edge0 per component is b).
  std::vector<GlslCase> cases = {
      {{0.5f, 0.5f, 0.49f, 0}, {0.4f, 0.5f, 0.6f, -1}, {0.5f, 0.5f, 0.5f, 0.5f}},
      {{0.55f, 0.15f, 0.1f, 0}, {0.15f, 0.35f, 0.55f, 0.6f}, {0, 0, 0, 0}},
      {{0, 1, 0.25f, 0}, {-1e30f, 1e30f, 0.5f, 1}, {1, 2, 0.5f, 1e-30f}},
      {{0.5f, 0.5f, 0.5f, 0}, {0, 0.5f, 1, 2}, {0.1f, 0.6f, 0.9f, 3}},
      {{1e-30f, -1e-30f, 0, 0}, {1e-30f, -1e-30f, 0, 1}, {0, 0, 0, 0}}};
  Check({"smoothstep float",
         "vec2 v2 = smoothstep(a.x, a.y, b.xy);\n"
         "vec3 v3 = smoothstep(a.x, a.y, b.xyz);\n"
         "vec4 v4 = smoothstep(a.x, a.y, b);\n"
         "fragColor = vec4(smoothstep(a.x, a.y, a.z), v2.y, v3.z, v4.w);",
         cases,
         [](const GlslCase& k) {
           float e0 = k.a[0], e1 = k.a[1];
           return Rgba{ref::Smoothstep(e0, e1, k.a[2]), ref::Smoothstep(e0, e1, k.b[1]), ref::Smoothstep(e0, e1, k.b[2]),
                       ref::Smoothstep(e0, e1, k.b[3])};
         },
         1e-6f});
  Check({"smoothstep vector edges",
         "vec2 v2 = smoothstep(b.xy, c.xy, a.zw);\n"
         "vec3 v3 = smoothstep(b.xyz, c.xyz, a.zzz);\n"
         "vec4 v4 = smoothstep(b, c, vec4(a.z));\n"
         "fragColor = vec4(v2.x, v2.y + v3.y, v3.z, v4.w);",
         cases,
         [](const GlslCase& k) {
           float x = k.a[2];
           return Rgba{ref::Smoothstep(k.b[0], k.c[0], x), ref::Smoothstep(k.b[1], k.c[1], k.a[3]) + ref::Smoothstep(k.b[1], k.c[1], x),
                       ref::Smoothstep(k.b[2], k.c[2], x), ref::Smoothstep(k.b[3], k.c[3], x)};
         },
         1e-6f});
  // The stated edge cases, exactly.
  std::vector<Rgba> got = Eval("fragColor = vec4(smoothstep(0.5, 0.5, a.x), smoothstep(0.55, 0.15, a.x), 0.0, 0.0);",
                               {{{0.49f}}, {{0.5f}}, {{0.1f}}, {{0.6f}}});
  EXPECT_EQ(got[0][0], 0.0f);
  EXPECT_EQ(got[1][0], 1.0f);
  EXPECT_EQ(got[2][1], 1.0f);
  EXPECT_EQ(got[3][1], 0.0f);
}

}  // namespace
}  // namespace vyr::test
