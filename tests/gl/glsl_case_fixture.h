#pragma once
// Fixtures for running library GLSL one case per fragment: a test look composed exactly like the
// plugin's main program (kit prologue, defines, safe-math library, rewritten common library,
// look, wrapper main), drawn into an RGBA32F row with one pixel per case.
#include <cmath>
#include <string>
#include <vector>

#include "tests/support/gl_test.h"
#include "tests/support/glsl_runner.h"

namespace vyr::test {

// Up to three vec4 arguments of one case, seen by the body as a, b and c.
struct GlslCase {
  Rgba a{};
  Rgba b{};
  Rgba c{};
};

inline bool Finite(const Rgba& v) {
  return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]) && std::isfinite(v[3]);
}

// Each channel within tol of the reference, relative above magnitude 1.
inline ::testing::AssertionResult Near(const Rgba& got, const Rgba& want, float tol) {
  for (int i = 0; i < 4; ++i) {
    float limit = tol * std::fmax(1.0f, std::fabs(want[i]));
    if (!(std::fabs(got[i] - want[i]) <= limit)) {
      return ::testing::AssertionFailure()
             << "channel " << i << ": got (" << got[0] << ", " << got[1] << ", " << got[2] << ", "
             << got[3] << "), want (" << want[0] << ", " << want[1] << ", " << want[2] << ", "
             << want[3] << "), tolerance " << tol;
    }
  }
  return ::testing::AssertionSuccess();
}

// Draws looks as the plugin's main program.
class GlslProgramGLTest : public GLTest {
 protected:
  // The whole width x height target; an empty image and a failure when it does not compile.
  FloatImage DrawMain(const std::string& look, const compose::ComposeFeatures& features, int width, int height) {
    return DrawSource(MainProgramSource(look, features, LumiveilParameterNames()), width, height);
  }
  // The same for looks that write values rather than a picture: the main program's final
  // premultiplied clamp is compiled out, so colour may exceed alpha.
  FloatImage DrawRaw(const std::string& look, const compose::ComposeFeatures& features, int width, int height) {
    std::string source = MainProgramSource(look, features, LumiveilParameterNames());
    source.insert(source.find('\n') + 1, "#define FX_RAW_OUTPUT\n");
    return DrawSource(source, width, height);
  }

 private:
  FloatImage DrawSource(const std::string& source, int width, int height) {
    if (!runner.Build(source)) {
      ADD_FAILURE() << "the program does not compile (the driver log is above)";
      return FloatImage(width, height);
    }
    FloatImage image = runner.Run(width, height);
    EXPECT_NO_GL_ERROR("main program draw");
    return image;
  }

 protected:
  GlslRunner runner;
};

class GlslCaseGLTest : public GlslProgramGLTest {
 protected:
  static constexpr int kCaseUnit = 13;  // no framework texture uses it

  // Runs `body` (statements writing fragColor) once per case; `declarations` go before main.
  std::vector<Rgba> Eval(const std::string& body, const std::vector<GlslCase>& cases,
                         const std::string& declarations = "") {
    FloatImage args(static_cast<int>(cases.size()), 3);
    for (size_t i = 0; i < cases.size(); ++i) {
      args.Set(static_cast<int>(i), 0, cases[i].a);
      args.Set(static_cast<int>(i), 1, cases[i].b);
      args.Set(static_cast<int>(i), 2, cases[i].c);
    }
    runner.SetTexture("caseIn", kCaseUnit, args);
    std::string look = "uniform sampler2D caseIn;\n" + declarations +
                       "void main() {\n"
                       "  int caseX = int(gl_FragCoord.x);\n"
                       "  vec4 a = texelFetch(caseIn, ivec2(caseX, 0), 0);\n"
                       "  vec4 b = texelFetch(caseIn, ivec2(caseX, 1), 0);\n"
                       "  vec4 c = texelFetch(caseIn, ivec2(caseX, 2), 0);\n" +
                       body + "\n}\n";
    compose::ComposeFeatures features;
    features.relief = true;
    FloatImage image = DrawRaw(look, features, static_cast<int>(cases.size()), 1);
    std::vector<Rgba> out(cases.size());
    for (size_t i = 0; i < cases.size(); ++i) out[i] = image.At(static_cast<int>(i), 0);
    return out;
  }
};

}  // namespace vyr::test
