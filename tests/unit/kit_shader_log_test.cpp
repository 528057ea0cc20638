/*
 * Checks that LogSourceLine pulls the source line out of a compiler log line in the Mesa,
 * AMD/Intel/Apple and NVIDIA formats, and that AnnotateShaderLog uses it to tag lines with an
 * origin from a caller's namer. AnnotateShaderLog works line by line: it asks the namer about each
 * line number found and appends " (in ...)" only when the answer is not empty, keeping each line's
 * own ending.
 */
#include <gtest/gtest.h>

#include <string>

#include "kit/ffglex/FFGLShaderLog.h"

namespace {

using ffglex::AnnotateShaderLog;
using ffglex::LogSourceLine;

TEST(ShaderLog, FindsTheSourceLineInEachDriversFormat) {
  struct Case {
    const char* logLine;
    int line;
  };
  // Lines with no source position, a non-numeric one, or no text at all give 0.
  const Case cases[] = {
      {"0:812(17): error: `undefinedThing' undeclared", 812},           // Mesa
      {"0:9(1): warning: extension not supported", 9},                  // Mesa warning
      {"ERROR: 0:812: 'undefinedThing' : undeclared identifier", 812},  // AMD, Intel, Apple
      {"WARNING: 0:3: something", 3},
      {"0(812) : error C1008: undefined variable \"undefinedThing\"", 812},  // NVIDIA
      {"  0(7): error C0000: syntax error", 7},
      {"error: fragment shader lacks `main'", 0},  // link errors name no line
      {"ERROR: 1 compilation errors.  No code generated.", 0},
      {"0:abc(1): error", 0},
      {"12 errors", 0},
      {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(LogSourceLine(c.logLine), c.line) << c.logLine;
}

TEST(ShaderLog, AppendsTheOriginToLinesItKnowsAndKeepsTheRest) {
  const auto namer = [](int line) { return line == 812 ? std::string("look line 5") : std::string(); };
  const std::string log =
      "0:812(17): error: `undefinedThing' undeclared\n"
      "0:900(2): error: type mismatch\n"
      "error: linking failed\r\n"
      "0(812) : error C1008: undefined variable\r\n";
  EXPECT_EQ(AnnotateShaderLog(log, namer),
            "0:812(17): error: `undefinedThing' undeclared (in look line 5)\n"
            "0:900(2): error: type mismatch\n"
            "error: linking failed\r\n"
            "0(812) : error C1008: undefined variable (in look line 5)\r\n");
  // With an empty namer the log comes back byte for byte.
  EXPECT_EQ(AnnotateShaderLog(log, {}), log);
  // A last line with no newline is still annotated.
  EXPECT_EQ(AnnotateShaderLog("ERROR: 0:812: x", namer), "ERROR: 0:812: x (in look line 5)");
}

}  // namespace
