#include <map>
#include <set>
#include <string>

#include "framework/fx_base.h"
#include "kit/ffglex/FFGLShader.h"
#include "tests/support/composed_look_programs.h"
#include "tests/support/gl_test.h"

namespace {

class ComposedProgramsGLTest : public vyr::test::GLTest {};

// Compiles the way the plugin does (kit shader object, effect vertex shader); the driver's log
// goes to standard output with the kit's prefixes when it fails.
TEST_F(ComposedProgramsGLTest, EveryProgramOfTheLooksCompilesAndLinks) {
  // A uniform read only on the path the program's main must reach: it stays active only if
  // the main reaches the look's code. Every program has one, and every one here is compiled.
  const std::map<std::string, const char*> activeUniformOf = {
      {"light-body main", "Stars"},    {"light-body lean main", "Stars"}, {"light-body memory", "Trail"},
      {"pre fixture main", "preTex"}, {"pre fixture lean main", "preTex"}, {"pre fixture pre", "maskField"},
  };
  std::set<std::string> compiled;
  for (const ffglex::ProgramText& program : vyr::test::ComposedProgramsOfLooks()) {
    SCOPED_TRACE(program.label);
    const auto activeUniform = activeUniformOf.find(program.label);
    ASSERT_NE(activeUniform, activeUniformOf.end()) << "no uniform named for this program";
    ffglex::FFGLShader shader;
    EXPECT_TRUE(shader.Compile(program));
    EXPECT_GE(shader.FindUniform(activeUniform->second), 0) << activeUniform->second;
    shader.FreeGLResources();
    EXPECT_NO_GL_ERROR(program.label);
    compiled.insert(program.label);
  }
  EXPECT_EQ(compiled.size(), activeUniformOf.size());
}

TEST_F(ComposedProgramsGLTest, LookWithTwoMainsDoesNotCompile) {
  vyr::test::TwoMainsLook look;
  ffglex::FFGLShader shader;
  EXPECT_FALSE(shader.Compile(look.MainProgramText()));
  EXPECT_FALSE(shader.IsReady());
  shader.FreeGLResources();
  EXPECT_NO_GL_ERROR("failed compile");
}

// A look whose text is broken on purpose on one line, seen by exactly one of its programs.
class BrokenLook : public FXBase {
 public:
  explicit BrokenLook(const std::string& source) {
    EnableState(0.5f, 1);
    EnablePre();
    SetupEffect(source, true, 0, vyr::kMaskFromAlpha);
  }
};

// The author reads the look's own line, not one of the composed program's thousand.
TEST_F(ComposedProgramsGLTest, BrokenLookLineIsNamedInTheCompileError) {
  struct Case {
    const char* program;
    const char* define;  // the broken line is compiled only where this is defined
  };
  const Case cases[] = {{"main", "FX_MAKE_3D"}, {"memory", "FX_STATE"}, {"pre", "FX_PRE"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    const std::string source = std::string() +
                               "vec4 fxState(vec2 uv) { return srcPM(uv); }\n"
                               "vec4 fxPre(vec2 uv) { return srcPM(uv); }\n"
                               "#ifdef " + c.define + "\n"
                               "float broken = undefinedThing * 2.0;\n"  // look line 4
                               "#endif\n"
                               "void main() { fragColor = srcPM(i_uv / maxUV); }\n";
    BrokenLook look(source);
    testing::internal::CaptureStdout();
    EXPECT_EQ(look.InitGL(FFGLViewportStruct{0, 0, 64, 64}), FF_FAIL);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed.rfind("Fragment Shader error: ", 0), 0u) << printed;
    EXPECT_NE(printed.find("undefinedThing"), std::string::npos) << printed;
    EXPECT_NE(printed.find("(in look line 4)"), std::string::npos) << printed;
    EXPECT_NO_GL_ERROR(c.program);
  }
}

}  // namespace
