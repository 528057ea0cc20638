#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/composed_look_programs.h"
#include "tests/support/glsl_runner.h"

namespace {

// The reference front end catches code that only a lenient driver accepts.
TEST(ComposedProgramsGlslang, EveryProgramOfTheLooksIsValid) {
  const std::vector<ffglex::ProgramText> programs = vyr::test::ComposedProgramsOfLooks();
  std::vector<const ffglex::ProgramText*> list;
  for (const ffglex::ProgramText& program : programs) list.push_back(&program);
  vyr::test::ExpectProgramsPassGlslang(list);
}

// Shows the check can fail: the second exact main stays a real main.
TEST(ComposedProgramsGlslang, LookWithTwoMainsIsRejected) {
  vyr::test::TwoMainsLook look;
  std::string log;
  EXPECT_FALSE(vyr::test::ValidateFragmentWithGlslang(look.MainProgramText().fragment, &log));
  EXPECT_NE(log.find("main"), std::string::npos) << log;
}

}  // namespace
