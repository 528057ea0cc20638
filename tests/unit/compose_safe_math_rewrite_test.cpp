/*
 * Tests RewriteSafeMath, which renames calls of smoothstep, normalize, sqrt, pow, atan, log2 and
 * log to their fx-prefixed forms as plain text. A name counts only when the start of the text or a
 * byte that is not an ASCII letter, digit, underscore or dot comes before it, and only when spaces
 * or tabs and then "(" follow it. Comments and declarations are rewritten as well.
 */
#include <gtest/gtest.h>

#include <string>

#include "framework/compose/safe_math_rewrite.h"

namespace {

struct RewriteCase {
  const char* label;
  const char* input;
  const char* expected;
};

std::ostream& operator<<(std::ostream& os, const RewriteCase& c) { return os << c.label; }

class SafeMathRewrite : public ::testing::TestWithParam<RewriteCase> {};

// Each row is rewritten from a fresh string and compared in full.
TEST_P(SafeMathRewrite, RewritesOnlyCalls) {
  const RewriteCase& c = GetParam();
  EXPECT_EQ(vyr::compose::RewriteSafeMath(std::string(c.input)), c.expected);
}

// The rows cover name boundaries, what may stand between the name and "(", text ending mid-match,
// and nested or repeated names. For example, in "loglog(x)" the second log has a letter before it,
// so it stays.
const RewriteCase kRewriteCases[] = {
    // Every row of the table.
    {"smoothstep", "a=smoothstep(0.,1.,x);", "a=fxSmoothstep(0.,1.,x);"},
    {"normalize", "n=normalize(v);", "n=fxNormalize(v);"},
    {"sqrt", "r=sqrt(x);", "r=fxSqrt(x);"},
    {"pow", "p=pow(x,2.);", "p=fxPow(x,2.);"},
    {"atan", "t=atan(y,x);", "t=fxAtan(y,x);"},
    {"log2", "l=log2(x);", "l=fxLog2(x);"},
    {"log", "l=log(x);", "l=fxLog(x);"},
    {"inversesqrt stays", "r=inversesqrt(x);", "r=inversesqrt(x);"},
    {"log2 is not touched again by log", "log2(x)+log(y)", "fxLog2(x)+fxLog(y)"},
    // Boundaries before the name.
    {"call at the very start", "smoothstep(a,b,x)", "fxSmoothstep(a,b,x)"},
    {"after an operator", "x*pow(a,b)", "x*fxPow(a,b)"},
    {"after a line break", "x\npow(a,b)", "x\nfxPow(a,b)"},
    {"longer identifier ending in the name", "xpow(a,b)", "xpow(a,b)"},
    {"underscore before", "my_pow(a,b)", "my_pow(a,b)"},
    {"digit before", "v2sqrt(a)", "v2sqrt(a)"},
    {"member access", "s.pow(a,b)", "s.pow(a,b)"},
    {"identifier starting with the name", "power(a,b)", "power(a,b)"},
    {"non-ASCII byte before counts as a boundary", "\xC3\xA9pow(a,b)", "\xC3\xA9" "fxPow(a,b)"},
    // What may stand between the name and "(".
    {"space before the parenthesis is kept", "pow (a,b)", "fxPow (a,b)"},
    {"tab before the parenthesis is kept", "pow\t(a,b)", "fxPow\t(a,b)"},
    {"spaces and tabs mixed", "pow \t (a,b)", "fxPow \t (a,b)"},
    {"line break before the parenthesis", "pow\n(a,b)", "pow\n(a,b)"},
    {"carriage return before the parenthesis", "pow\r\n(a,b)", "pow\r\n(a,b)"},
    {"name not followed by a call", "float pow = 1.0;", "float pow = 1.0;"},
    // Text ends.
    {"text ending in log", "x = log", "x = log"},
    {"text ending in spaces after the name", "x = log  ", "x = log  "},
    {"text that is only the name", "sqrt", "sqrt"},
    {"empty text", "", ""},
    // Several occurrences, overlapping candidates and comments.
    {"every call on a line", "pow(pow(a,b),sqrt(c))", "fxPow(fxPow(a,b),fxSqrt(c))"},
    {"skipped occurrence then call", "logx log(y)", "logx fxLog(y)"},
    {"repeated name without boundary", "loglog(x)", "loglog(x)"},
    {"comments are rewritten", "// uses pow(x) here", "// uses fxPow(x) here"},
    {"definitions are rewritten", "float sqrt(float x);", "float fxSqrt(float x);"},
};

INSTANTIATE_TEST_SUITE_P(Table, SafeMathRewrite, ::testing::ValuesIn(kRewriteCases));

// A second pass changes nothing, because a capitalized form such as fxPow does not contain the
// lowercase name pow.
TEST(SafeMathRewriteText, LeavesAlreadySafeTextUnchanged) {
  const std::string safe =
      "vec4 c = fxSmoothstep(0.1, 0.2, fxPow(x, 2.0)) * fxLog2(y) + fxAtan(a, b);\n"
      "vec3 n = fxNormalize(v) * fxSqrt(d) * fxLog(e);\n";
  EXPECT_EQ(vyr::compose::RewriteSafeMath(std::string(safe)), safe);
}

}  // namespace
