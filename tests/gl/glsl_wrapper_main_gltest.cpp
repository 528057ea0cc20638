// The framework's mains around a look: generic inertia and motion reveal of the main program,
// the clamps of the memory and pre mains, and every feature combination through both the
// driver and the reference front end.
#include <cmath>
#include <string>
#include <vector>

#include "tests/gl/glsl_case_fixture.h"
#include "tests/gl/glsl_reference.h"

namespace vyr::test {
namespace {

constexpr int kWidth = 8, kHeight = 4;

std::vector<std::string> ParametersWithout(const std::vector<std::string>& dropped) {
  std::vector<std::string> names;
  for (const std::string& name : LumiveilParameterNames()) {
    bool drop = false;
    for (const std::string& d : dropped) drop = drop || d == name;
    if (!drop) names.push_back(name);
  }
  return names;
}


class GlslWrapperMainGLTest : public GlslProgramGLTest {
 protected:
  FloatImage RunMain(const std::string& look, bool relief, bool motion) {
    compose::ComposeFeatures features;
    features.relief = relief;
    features.motionParameters = motion;
    return DrawMain(look, features, kWidth, kHeight);
  }
};

// The look shows where it sampled: fxUV after the rewrite of i_uv.
constexpr char kCoordinateLook[] = "void main() { fragColor = vec4(i_uv, 0.0, 1.0); }\n";

TEST_F(GlslWrapperMainGLTest, GenericInertiaDisplacesTheLooksCoordinates) {
  const float maxU = 0.5f, maxV = 0.75f;
  struct Row {
    float dx, dy, inertia;
    bool prefiltered;
    float wantX, wantY;  // displacement Dm before "Inertia" and maxUV
  };
  const float s3 = ref::Smoothstep(0.0015f, 0.005f, 0.003f);
  std::vector<Row> rows = {
      {0.001f, 0.0f, 1.0f, false, 0, 0},                  // below 0.0015: a body at rest stays put
      {0.05f, 0.0f, 1.5f, false, 0.02f, 0},               // limited to 0.02
      {0.03f, 0.04f, 2.0f, false, 0.012f, 0.016f},        // limited along its own direction
      {0.003f, 0.0f, 1.0f, false, 0.003f * s3, 0},        // on the ramp
      {0.05f, 0.0f, 0.0f, false, 0, 0},                   // "Inertia" 0
      {-0.01f, 0.004f, 1.0f, true, -0.01f, 0.004f}};      // pre-filtered, negative kept
  runner.SetVec2("maxUV", maxU, maxV);
  for (const Row& r : rows) {
    // With a pre-filtered field the physics field holds something else, which must not be read.
    runner.SetTexture("physField", 5, FloatImage(4, 4, {0, 0, r.prefiltered ? 0.05f : r.dx, r.prefiltered ? 0.05f : r.dy}));
    runner.SetTexture("inertiaField", 15, FloatImage(4, 4, {r.dx, r.dy, 0, 1}));
    runner.SetFloat("fxInertiaPre", r.prefiltered ? 1.0f : 0.0f);
    runner.SetFloat("Inertia", r.inertia);
    FloatImage out = RunMain(kCoordinateLook, false, false);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        float u = (x + 0.5f) / kWidth * maxU, v = (y + 0.5f) / kHeight * maxV;
        Rgba got = out.At(x, y);
        // The nine-tap mean of a constant field and the length limit round a little.
        EXPECT_NEAR(got[0], u - r.wantX * r.inertia * maxU, 1e-6f) << "displacement " << r.dx << ", " << r.dy;
        EXPECT_NEAR(got[1], v - r.wantY * r.inertia * maxV, 1e-6f) << "displacement " << r.dx << ", " << r.dy;
        if (r.wantX == 0 && r.wantY == 0) {
          EXPECT_TRUE(got[0] == u && got[1] == v) << "fxUV must equal i_uv";
        }
      }
    }
  }

  // A look that mentions inertia (here in a comment) handles motion itself: no displacement.
  runner.SetTexture("physField", 5, FloatImage(4, 4, {0, 0, 0.05f, 0.05f}));
  runner.SetFloat("fxInertiaPre", 0.0f);
  runner.SetFloat("Inertia", 2.0f);
  FloatImage own = RunMain(std::string("// keeps its own inertia\n") + kCoordinateLook, false, false);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      EXPECT_EQ(own.At(x, y)[0], (x + 0.5f) / kWidth * maxU);
      EXPECT_EQ(own.At(x, y)[1], (y + 0.5f) / kHeight * maxV);
    }
  }
}

TEST_F(GlslWrapperMainGLTest, MotionRevealBlendsStillPartsBackToTheInput) {
  // Input and reveal field span the texture's allocated area; the picture is its left half.
  const int texWidth = kWidth * 2;
  const float trail[5] = {0.0f, 0.02f, 0.26f, 0.5f, 0.8f};
  FloatImage input(texWidth, kHeight), reveal(texWidth, kHeight);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < texWidth; ++x) {
      input.Set(x, y, {0.1f * (x % 8), 0.05f * y, 0.5f, 1.0f});
      reveal.Set(x, y, {trail[(x + y) % 5], 0, 0, 1});
    }
  }
  runner.SetTexture("inputTexture", 0, input);
  runner.SetTexture("revealField", 6, reveal);
  runner.SetVec2("maxUV", 0.5f, 1.0f);
  const Rgba effect{0.2f, 0.4f, 0.6f, 1.0f};
  const std::string look = "void main() { fragColor = vec4(0.2, 0.4, 0.6, 1.0); }\n";
  struct Row {
    float mode, motion;
    bool declared;
    bool reveals;
  };
  for (Row r : {Row{1, 1.0f, true, true}, Row{1, 0.5f, true, true}, Row{0, 1.0f, true, false},
                Row{1, 0.0005f, true, false}, Row{1, 1.0f, false, false}}) {
    runner.SetFloat("Motion_Mode", r.mode);
    runner.SetFloat("Motion", r.motion);
    FloatImage out = RunMain(look, false, r.declared);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        Rgba src = input.At(x, y);
        float mv = ref::Smoothstep(0.02f, 0.5f, reveal.At(x, y)[0]);  // read at i_uv: the same texel
        float keep = r.reveals ? 1.0f + (mv - 1.0f) * r.motion : 1.0f;
        for (int c = 0; c < 4; ++c) {
          // One mix of two mixes: a few ulp.
          EXPECT_NEAR(out.At(x, y)[c], src[c] + (effect[c] - src[c]) * keep, 1e-6f)
              << "mode " << r.mode << " motion " << r.motion << " at " << x << ", " << y;
        }
      }
    }
  }
}

TEST_F(GlslWrapperMainGLTest, MemoryAndPreMainsClampTheirLooksOutput) {
  const std::string look =
      "vec4 fxState(vec2 uv) { return vec4(-1.0, 70000.0, uv.x, 0.5); }\n"
      "vec4 fxPre(vec2 uv) { return vec4(-70000.0, 70000.0, uv.y, -3.0); }\n"
      "void main() { fragColor = vec4(1.0); }\n";
  runner.SetVec2("maxUV", 0.5f, 0.25f);
  ASSERT_TRUE(runner.Build(MemoryProgramSource(look, LumiveilParameterNames())));
  FloatImage memory = runner.Run(kWidth, kHeight);
  ASSERT_TRUE(runner.Build(PreProgramSource(look, LumiveilParameterNames())));
  FloatImage pre = runner.Run(kWidth, kHeight);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      // uv = i_uv / maxUV runs over 0..1 whatever maxUV is; exact at these texel centres.
      float u = (x + 0.5f) / kWidth, v = (y + 0.5f) / kHeight;
      Rgba m = memory.At(x, y), p = pre.At(x, y);
      EXPECT_EQ(m[0], 0.0f);
      EXPECT_EQ(m[1], 65000.0f);
      EXPECT_NEAR(m[2], u, 1e-7f);
      EXPECT_EQ(m[3], 0.5f);
      EXPECT_EQ(p[0], -65000.0f);
      EXPECT_EQ(p[1], 65000.0f);
      EXPECT_NEAR(p[2], v, 1e-7f);
      EXPECT_EQ(p[3], -3.0f);
    }
  }
}

// Each feature switch compiles a different part of the wrapper; the light-body look reaches
// only one combination, so all eight are built here, on the driver and the reference front end.
TEST_F(GlslWrapperMainGLTest, EveryFeatureCombinationCompilesStrictly) {
  const std::string generic = "void main() { fragColor = srcPM(i_uv / maxUV); }\n";
  const std::string own = "// moves with its own inertia\n" + generic;
  for (const std::string* look : {&generic, &own}) {
    for (bool relief : {false, true}) {
      for (bool motion : {false, true}) {
        std::vector<std::string> dropped;
        if (!relief) dropped.push_back("Studio_3D");
        if (!motion) dropped.insert(dropped.end(), {"Motion_Mode", "Motion", "Motion_Sens", "Motion_Decay"});
        compose::ComposeFeatures features;
        features.relief = relief;
        features.motionParameters = motion;
        std::string source = MainProgramSource(*look, features, ParametersWithout(dropped));
        SCOPED_TRACE(std::string(look == &own ? "own" : "generic") + " inertia, relief " +
                     (relief ? "on" : "off") + ", motion " + (motion ? "on" : "off"));
        EXPECT_TRUE(runner.Build(source));
        std::string log;
        EXPECT_TRUE(ValidateFragmentWithGlslang(source, &log)) << log;
      }
    }
  }
  // Memory and pre mains with the short declarations.
  const std::string sideLook = "vec4 fxState(vec2 uv) { return stateCell(uv); }\n"
                               "vec4 fxPre(vec2 uv) { return preCell(uv); }\n" + generic;
  for (const std::string& source : {MemoryProgramSource(sideLook, LumiveilParameterNames()),
                                    PreProgramSource(sideLook, LumiveilParameterNames())}) {
    EXPECT_TRUE(runner.Build(source));
    std::string log;
    EXPECT_TRUE(ValidateFragmentWithGlslang(source, &log)) << log;
  }
}

}  // namespace
}  // namespace vyr::test
