#include <string>

#include "kit/ffglex/FFGLShader.h"
#include "tests/support/composed_look_programs.h"
#include "tests/support/gl_test.h"

namespace {

class ComposedProgramsGLTest : public vyr::test::GLTest {};

// Compiles the way the plugin does (kit shader object, effect vertex shader); the driver's log
// goes to standard output with the kit's prefixes when it fails.
TEST_F(ComposedProgramsGLTest, EveryProgramOfTheLooksCompilesAndLinks) {
  ORVE_Lumiveil look;
  for (const vyr::test::ComposedFragment& program : vyr::test::ComposedFragmentsOfLooks()) {
    SCOPED_TRACE(program.label);
    ffglex::FFGLShader shader;
    EXPECT_TRUE(shader.Compile(look.GetVertexShaderCode(), program.source));
    // A uniform of the program's own path stays active only if its main reaches the look's code.
    EXPECT_GE(shader.FindUniform(program.activeUniform), 0) << program.activeUniform;
    shader.FreeGLResources();
    EXPECT_NO_GL_ERROR(program.label);
  }
}

TEST_F(ComposedProgramsGLTest, LookWithTwoMainsDoesNotCompile) {
  vyr::test::TwoMainsLook look;
  ffglex::FFGLShader shader;
  EXPECT_FALSE(shader.Compile(look.GetVertexShaderCode(), look.BuildFragmentSource(look.GetFragmentShader())));
  EXPECT_FALSE(shader.IsReady());
  shader.FreeGLResources();
  EXPECT_NO_GL_ERROR("failed compile");
}

}  // namespace
