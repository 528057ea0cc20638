/*
 * Tests ComposePrograms, which turns one look's shader text, a set of feature requests and five
 * library pieces into a main text, optional memory and pre texts, a lean main text and the
 * genericInertia flag. The main text stacks feature defines, coordinate globals and uniforms, the
 * libraries, the look with its first exact main renamed fxMainVyr and i_uv renamed fxUV, then the
 * wrapper main. Memory and pre texts reuse the same look but keep i_uv, rename its main
 * fxUnusedMainVyr and end in their own main piece. Safe-math rewriting applies to every piece
 * except the first library.
 */
#include <gtest/gtest.h>

#include <string>

#include "framework/compose/effect_composition.h"

namespace {

using vyr::compose::ComposeFeatures;
using vyr::compose::ComposePrograms;
using vyr::compose::ProgramLibraries;

// Tiny stand-ins for the framework's GLSL pieces: each holds one rewritable call so the tests
// see which pieces went through the safe-math rewrite.
const ProgramLibraries kLibraries{
    "float fxSqrt(float x) { return sqrt(max(x, 0.0)); }\n",
    "// VyrFX common\nfloat lib(float x) { return sqrt(x); }\n",
    "\nvoid main() { fxUV = i_uv; fxMainVyr(); fragColor = pow(fragColor, vec4(1.0)); }\n",
    "\nvoid main() { fragColor = clamp(fxState(i_uv / maxUV), 0.0, 65000.0); }\n",
    "\nvoid main() { fragColor = clamp(fxPre(i_uv / maxUV), -65000.0, 65000.0); }\n",
};

// Holds one sqrt call and one i_uv read, so each test can see whether the look was rewritten and
// renamed. It also defines the fxState that the memory main calls.
const char kPlainLook[] =
    "vec4 fxState(vec2 uv) { return texture(stateTex, uv); }\n"
    "void main() { fragColor = texture(inputTexture, i_uv) * sqrt(0.5); }\n";

// Requests relief, memory and pre together; every other request keeps its default.
ComposeFeatures AllPrograms() {
  ComposeFeatures features;
  features.relief = true;
  features.memory = true;
  features.pre = true;
  return features;
}

// Traces the full order: the safe-math library stays as given, while the common library's sqrt,
// the look's sqrt and the wrapper's pow all become fx calls. genericInertia is on because this
// look never mentions inertia or bodyVel.
TEST(EffectComposition, MainTextIsDefinesDeclarationsLibraryThenRewrittenBody) {
  auto programs = ComposePrograms(kPlainLook, AllPrograms(), kLibraries);
  EXPECT_EQ(programs.main,
            "#define FX_GENERIC_INERTIA 1\n"
            "#define FX_MAKE_3D 1\n"
            "#define FX_MOTION_REVEAL 1\n"
            "vec2 fxUV;\n"
            "vec2 fxUV0;\n"
            "uniform sampler2D revealField;\n"
            "uniform sampler2D inertiaField;\n"
            "uniform float fxInertiaPre;\n"
            "float fxSqrt(float x) { return sqrt(max(x, 0.0)); }\n"
            "// VyrFX common\nfloat lib(float x) { return fxSqrt(x); }\n"
            "vec4 fxState(vec2 uv) { return texture(stateTex, uv); }\n"
            "void fxMainVyr() { fragColor = texture(inputTexture, fxUV) * fxSqrt(0.5); }\n"
            "\nvoid main() { fxUV = i_uv; fxMainVyr(); fragColor = fxPow(fragColor, vec4(1.0)); }\n");
  EXPECT_TRUE(programs.genericInertia);
}

// Unlike main, these texts omit the inertia uniforms and keep i_uv. Only their first define
// differs, and the memory and pre main pieces are appended unchanged.
TEST(EffectComposition, MemoryAndPreTextsKeepLookCoordinatesAndRenameItsMain) {
  auto programs = ComposePrograms(kPlainLook, AllPrograms(), kLibraries);
  const std::string afterDefine =
      "vec2 fxUV;\n"
      "vec2 fxUV0;\n"
      "uniform sampler2D revealField;\n"
      "float fxSqrt(float x) { return sqrt(max(x, 0.0)); }\n"
      "// VyrFX common\nfloat lib(float x) { return fxSqrt(x); }\n"
      "vec4 fxState(vec2 uv) { return texture(stateTex, uv); }\n"
      "void fxUnusedMainVyr() { fragColor = texture(inputTexture, i_uv) * fxSqrt(0.5); }\n";
  EXPECT_EQ(programs.memory, "#define FX_STATE 1\n" + afterDefine + std::string(kLibraries.memoryMain));
  EXPECT_EQ(programs.pre, "#define FX_PRE 1\n" + afterDefine + std::string(kLibraries.preMain));
}

// Default features compose the main text only.
TEST(EffectComposition, MemoryAndPreAreOnlyComposedWhenTurnedOn) {
  ComposeFeatures features;
  auto programs = ComposePrograms(kPlainLook, features, kLibraries);
  EXPECT_FALSE(programs.main.empty());
  EXPECT_EQ(programs.memory, "");
  EXPECT_EQ(programs.pre, "");
}

// volumeParameter defaults to false so that table rows may leave it out.
struct LeanCase {
  const char* label;
  bool relief;
  bool motionParameters;
  bool volumeParameter = false;
};

// The lean main equals the main text with FX_MAKE_3D and FX_MOTION_REVEAL forced to 0, plus
// FX_NO_VOLUME when volume is requested. When nothing optional is requested it is empty instead.
TEST(EffectComposition, LeanMainIsTheMainTextWithItsOptionalFeaturesDefinedOff) {
  const LeanCase cases[] = {{"relief and reveal", true, true},
                            {"relief only", true, false},
                            {"reveal only", false, true},
                            {"all three", true, true, true},
                            {"volume only", false, false, true},
                            {"none", false, false}};
  for (const LeanCase& c : cases) {
    ComposeFeatures features;
    features.relief = c.relief;
    features.motionParameters = c.motionParameters;
    features.volumeParameter = c.volumeParameter;
    auto programs = ComposePrograms(kPlainLook, features, kLibraries);
    EXPECT_EQ(programs.main.find("FX_NO_VOLUME"), std::string::npos) << c.label << ": the full main keeps vol3D";
    if (!c.relief && !c.motionParameters && !c.volumeParameter) {
      EXPECT_EQ(programs.leanMain, "") << c.label << ": the main text is lean already";
      continue;
    }
    std::string expected = programs.main;
    // "#define FX_MAKE_3D " is 19 characters long, so offset 19 is the digit. For "#define
    // FX_MOTION_REVEAL " the digit sits at offset 25.
    expected.replace(expected.find("#define FX_MAKE_3D ") + 19, 1, "0");
    expected.replace(expected.find("#define FX_MOTION_REVEAL ") + 25, 1, "0");
    // Inserted right after the last define line, before the first declaration.
    if (c.volumeParameter) expected.insert(expected.find("\nvec2 fxUV;"), "\n#define FX_NO_VOLUME 1");
    EXPECT_EQ(programs.leanMain, expected) << c.label;
  }
}

// One row: the look text, the two requests and the exact define block expected at the top of the
// main text.
struct DefinesCase {
  const char* label;
  const char* look;
  bool relief;
  bool motionParameters;
  const char* defines;
};

// Lets gtest name a failing parameter by its label.
std::ostream& operator<<(std::ostream& os, const DefinesCase& c) { return os << c.label; }

class FeatureDefines : public ::testing::TestWithParam<DefinesCase> {};

// Takes everything before the first declaration line as the define block. It also checks that
// genericInertia mirrors whether the text starts with the generic-inertia define set to 1.
TEST_P(FeatureDefines, FollowTheLookAndTheRequests) {
  const DefinesCase& c = GetParam();
  ComposeFeatures features;
  features.relief = c.relief;
  features.motionParameters = c.motionParameters;
  auto programs = ComposePrograms(c.look, features, kLibraries);
  EXPECT_EQ(programs.main.substr(0, programs.main.find("\nvec2 fxUV;")), c.defines);
  EXPECT_EQ(programs.genericInertia, programs.main.rfind("#define FX_GENERIC_INERTIA 1", 0) == 0);
}

// The rows show that "inertia" inside a comment still turns generic inertia off, as does a bodyVel
// call. The capitalized Inertia leaves it on, and FX_MAKE_3D follows the relief request.
const DefinesCase kDefinesCases[] = {
    {"plain look, nothing requested", "void main() {}\n", false, true,
     "#define FX_GENERIC_INERTIA 1\n#define FX_MAKE_3D 0\n#define FX_MOTION_REVEAL 1"},
    {"inertia only in a comment", "// body inertia is handled here\nvoid main() {}\n", true, true,
     "#define FX_GENERIC_INERTIA 0\n#define FX_MAKE_3D 1\n#define FX_MOTION_REVEAL 1"},
    {"reads bodyVel", "void main() { vec2 v = bodyVel(i_uv); }\n", false, true,
     "#define FX_GENERIC_INERTIA 0\n#define FX_MAKE_3D 0\n#define FX_MOTION_REVEAL 1"},
    {"case differs: Inertia is the parameter, not the word", "void main() { float k = Inertia; }\n",
     false, true, "#define FX_GENERIC_INERTIA 1\n#define FX_MAKE_3D 0\n#define FX_MOTION_REVEAL 1"},
    {"look declares its own Motion_Sens", "void main() { float s = Motion_Sens; }\n", false, false,
     "#define FX_GENERIC_INERTIA 1\n#define FX_MAKE_3D 0\n#define FX_MOTION_REVEAL 0"},
};

INSTANTIATE_TEST_SUITE_P(Table, FeatureDefines, ::testing::ValuesIn(kDefinesCases));

// In the main text, i_uv is renamed as plain text, even inside a comment and in the middle of an
// identifier.
TEST(EffectComposition, ICoordinatesAreRenamedEverywhereInTheMainBodyOnly) {
  const char look[] =
      "// reads i_uv directly\n"
      "vec2 my_i_uv_scaled = vec2(0.0);\n"
      "void main() { fragColor = texture(inputTexture, i_uv); }\n";
  ComposeFeatures features;
  features.memory = true;
  features.pre = true;
  auto programs = ComposePrograms(look, features, kLibraries);

  EXPECT_NE(programs.main.find("// reads fxUV directly\n"
                               "vec2 my_fxUV_scaled = vec2(0.0);\n"
                               "void fxMainVyr() { fragColor = texture(inputTexture, fxUV); }\n"),
            std::string::npos);
  // The wrapper's own i_uv is not part of the look body.
  EXPECT_NE(programs.main.find("void main() { fxUV = i_uv;"), std::string::npos);
  // The memory and pre texts carry the look with its coordinates untouched.
  for (const std::string* side : {&programs.memory, &programs.pre}) {
    EXPECT_NE(side->find("// reads i_uv directly\n"
                         "vec2 my_i_uv_scaled = vec2(0.0);\n"
                         "void fxUnusedMainVyr() { fragColor = texture(inputTexture, i_uv); }\n"),
              std::string::npos);
    // No renamed piece such as my_fxUV_scaled may leak into these texts.
    EXPECT_EQ(side->find("fxUV_"), std::string::npos);
  }
}

// "void main ()" with a space does not match. After the first exact match, a second exact main
// stays a real main.
TEST(EffectComposition, OnlyTheFirstExactMainIsRenamed) {
  const char look[] =
      "void main () {}\n"  // not the exact spelling
      "void main() { fragColor = vec4(1.0); }\n"
      "void main() { fragColor = vec4(0.0); }\n";
  ComposeFeatures features;
  features.memory = true;
  auto programs = ComposePrograms(look, features, kLibraries);
  EXPECT_NE(programs.main.find("void main () {}\n"
                               "void fxMainVyr() { fragColor = vec4(1.0); }\n"
                               "void main() { fragColor = vec4(0.0); }\n"),
            std::string::npos);
  EXPECT_NE(programs.memory.find("void main () {}\n"
                                 "void fxUnusedMainVyr() { fragColor = vec4(1.0); }\n"
                                 "void main() { fragColor = vec4(0.0); }\n"),
            std::string::npos);
}

// Without the added line break the memory main would land inside the look's last comment.
TEST(EffectComposition, LookEndingWithoutLineBreakStillEndsItsLine) {
  // The look's last line is a comment with no line break after it.
  const char look[] =
      "vec4 fxState(vec2 uv) { return vec4(uv, 0.0, 1.0); }\n"
      "void main() { fragColor = vec4(1.0); }\n"
      "// end";
  ComposeFeatures features;
  features.memory = true;
  auto programs = ComposePrograms(look, features, kLibraries);
  // The composer adds the missing break, and the wrapper piece then starts with its own blank
  // line.
  EXPECT_NE(programs.main.find("// end\n\nvoid main() { fxUV = i_uv;"), std::string::npos);
  // In the memory text, the added break is the only separator before the memory main piece.
  const std::string memoryTail = "// end\n" + std::string(kLibraries.memoryMain);
  ASSERT_GE(programs.memory.size(), memoryTail.size());
  EXPECT_EQ(programs.memory.substr(programs.memory.size() - memoryTail.size()), memoryTail);
}

// "main(void)" is not the exact spelling, so nothing is renamed.
TEST(EffectComposition, LookWithoutExactMainKeepsItsMain) {
  auto programs = ComposePrograms("void main(void) {}\n", ComposeFeatures{}, kLibraries);
  EXPECT_NE(programs.main.find("void main(void) {}\n"), std::string::npos);
  // The first fxMainVyr in the text must be the wrapper's call, so no function by that name was
  // defined from the look.
  EXPECT_EQ(programs.main.find("fxMainVyr()"), programs.main.find("fxMainVyr(); fragColor"));
}

}  // namespace
