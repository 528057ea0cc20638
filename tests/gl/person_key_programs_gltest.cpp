// Every program of the person key built on the test context and by the reference GLSL front
// end, so that text only a lenient driver accepts is caught.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <string>

#include "glsl/kBoxMeanFS.h"
#include "glsl/kGuideCoefficientsFS.h"
#include "glsl/kMatteCommon.h"
#include "glsl/kMatteStatsFS.h"
#include "glsl/kPassVS.h"
#include "kit/ffglex/FFGLShader.h"
#include "personkey/person_key.h"
#include "tests/support/gl_test.h"
#include "tests/support/glsl_runner.h"

namespace vyr::test {
namespace {

class PersonKeyProgramsGLTest : public GLTest {};

TEST_F(PersonKeyProgramsGLTest, EveryProgramBuildsHereAndInTheReferenceFrontEnd) {
  VYR_PersonKey key;
  struct Program {
    const char* name;
    std::string vertex;
    std::string fragment;
  };
  const Program programs[] = {
      {"matte statistics", glsl::kPassVS, std::string("#version 410 core\n") + glsl::kMatteCommon + glsl::kMatteStatsFS},
      {"box mean", glsl::kPassVS, glsl::kBoxMeanFS},
      {"guide coefficients", glsl::kPassVS, glsl::kGuideCoefficientsFS},
      {"main", key.GetVertexShaderCode(), key.BuildFragmentSource(key.GetFragmentShader())},
  };
  for (const Program& program : programs) {
    ffglex::FFGLShader shader;
    EXPECT_TRUE(shader.Compile(program.vertex, program.fragment)) << program.name;
    shader.FreeGLResources();
    std::string log;
    EXPECT_TRUE(ValidateFragmentWithGlslang(program.fragment, &log)) << program.name << ": " << log;
  }
  EXPECT_NO_GL_ERROR("building the person key's programs");
}

}  // namespace
}  // namespace vyr::test
