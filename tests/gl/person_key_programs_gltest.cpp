// Every program of the person key (the stage mode's too) built on the test context and by the reference GLSL front
// end, so that text only a lenient driver accepts is caught.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/ffglex/FFGLShader.h"
#include "personkey/person_key.h"
#include "personkey/person_key_programs.h"
#include "personkey/stage/stage_programs.h"
#include "tests/support/gl_test.h"
#include "tests/support/glsl_runner.h"

namespace vyr::test {
namespace {

class PersonKeyProgramsGLTest : public GLTest {};

TEST_F(PersonKeyProgramsGLTest, EveryProgramBuildsHereAndInTheReferenceFrontEnd) {
  VYR_PersonKey key;
  const ffglex::ProgramText main = key.MainProgramText();
  std::vector<const ffglex::ProgramText*> programs = personkey::PersonKeyPrograms().All();
  programs.push_back(&main);
  for (const ffglex::ProgramText* stage : personkey::stage::StagePrograms().All()) programs.push_back(stage);
  for (const ffglex::ProgramText* program : programs) {
    ffglex::FFGLShader shader;
    EXPECT_TRUE(shader.Compile(*program)) << program->label;
    shader.FreeGLResources();
  }
  ExpectProgramsPassGlslang(programs);
  EXPECT_NO_GL_ERROR("building the person key's programs");
}

}  // namespace
}  // namespace vyr::test
