// Every internal pass program as the passes compile it, vertex and fragment, through the
// reference GLSL front end (the passes' own tests compile them on the headless context).
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "framework/passes/pass_programs.h"
#include "tests/support/glsl_runner.h"

namespace vyr::test {
namespace {

TEST(PassPrograms, EveryProgramPassesTheReferenceFrontEnd) {
  std::vector<const ffglex::ProgramText*> programs;
  std::set<std::string> labels;
  for (passes::PassProgram program : passes::AllPassPrograms()) {
    programs.push_back(&passes::PassProgramText(program));
    EXPECT_TRUE(labels.insert(programs.back()->label).second) << programs.back()->label << " named twice";
  }
  EXPECT_EQ(programs.size(), size_t(passes::PassProgram::kBlit) + 1);
  ExpectProgramsPassGlslang(programs);
}

}  // namespace
}  // namespace vyr::test
