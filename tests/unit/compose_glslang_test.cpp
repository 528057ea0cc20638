#include <gtest/gtest.h>

#include <string>

#include "tests/support/composed_look_programs.h"
#include "tests/support/glsl_runner.h"

namespace {

// The reference front end catches code that only a lenient driver accepts.
TEST(ComposedProgramsGlslang, EveryProgramOfTheLooksIsValid) {
  for (const vyr::test::ComposedFragment& program : vyr::test::ComposedFragmentsOfLooks()) {
    std::string log;
    EXPECT_TRUE(vyr::test::ValidateFragmentWithGlslang(program.source, &log)) << program.label << ":\n" << log;
  }
}

// Shows the check can fail: the second exact main stays a real main.
TEST(ComposedProgramsGlslang, LookWithTwoMainsIsRejected) {
  vyr::test::TwoMainsLook look;
  std::string log;
  EXPECT_FALSE(vyr::test::ValidateFragmentWithGlslang(look.BuildFragmentSource(look.GetFragmentShader()), &log));
  EXPECT_NE(log.find("main"), std::string::npos) << log;
}

}  // namespace
