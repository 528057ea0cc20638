/*
 * Checks that composing a look with every feature on yields main, memory and pre programs whose
 * source maps trace each composed line back to the piece that supplied it and to its line within
 * that piece. ExpectTraced walks an ordered list of expected pieces, splits each with Lines, and
 * compares both the composed text and SourceMap::Describe line by line, then requires that no
 * composed line is left over. A second test builds a SourceMap by hand to pin down how
 * out-of-range lines and a piece that starts mid-line are described.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/compose/effect_composition.h"
#include "framework/compose/safe_math_rewrite.h"
#include "framework/compose/source_map.h"

namespace {

using vyr::compose::ComposeFeatures;
using vyr::compose::ComposePrograms;
using vyr::compose::ProgramLibraries;
using vyr::compose::RewriteSafeMath;
using vyr::compose::SourceMap;

// Stand-ins for the framework's pieces, each of a different length, two with a line break
// in front (as the real mains have).
const ProgramLibraries kLibraries{
    "float fxSqrt(float x) { return sqrt(max(x, 0.0)); }\nfloat fxPow(float x, float y) { return 1.0; }\n",
    "// VyrFX common\nfloat lib(float x) { return sqrt(x); }\nfloat two() { return 2.0; }\n",
    "\nvoid main() {\n  fxMainVyr();\n  fragColor = pow(fragColor, vec4(1.0));\n}\n",
    "\nvoid main() { fragColor = clamp(fxState(i_uv / maxUV), 0.0, 65000.0); }\n",
    "void main() {\n  fragColor = clamp(fxPre(i_uv / maxUV), -65000.0, 65000.0);\n}\n",
};

// The look declares fxState and fxPre besides its own main; the memory and pre expectations rename
// that main to fxUnusedMainVyr so it can sit beside the side program's own main.
const std::string kLook =
    "// a look\n"
    "vec4 fxState(vec2 uv) { return texture(stateTex, uv); }\n"
    "vec4 fxPre(vec2 uv) { return vec4(sqrt(uv.x)); }\n"
    "void main() {\n"
    "  fragColor = texture(inputTexture, i_uv);\n"
    "}";  // no final line break: composition adds one

// Splits at '\n' without producing a trailing empty line: "a\nb\n" gives {"a","b"}, "a\n\nb" gives
// {"a","","b"} and "" gives nothing, so a piece's final line break never counts as an extra line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    // Skipping the break; when no break was found, start passes the end and the loop stops.
    start = end + 1;
  }
  return lines;
}

// Replaces every occurrence, resuming the search after the inserted text, so a replacement that
// itself contains `from` is not rewritten again.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (size_t pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + to.size()))
    text.replace(pos, from.size(), to);
  return text;
}

// name is the label Describe reports for the piece.
struct Piece {
  const char* name;
  std::string lines;  // the lines the piece owns in the composed text, as they read there
};

// Walking the pieces in order must give the composed text line by line, and the map must
// name each line's piece and its line within the piece.
void ExpectTraced(const std::string& composed, const SourceMap& map, const std::vector<Piece>& pieces) {
  // Composed lines are numbered from 1, as Describe expects.
  const std::vector<std::string> composedLines = Lines(composed);
  int line = 0;
  for (const Piece& piece : pieces) {
    const std::vector<std::string> own = Lines(piece.lines);
    for (size_t k = 0; k < own.size(); ++k) {
      ++line;
      // Stops at the first piece that has more lines than the composed text holds, before the
      // index below could run past the end.
      ASSERT_LE(line, int(composedLines.size())) << piece.name;
      EXPECT_EQ(composedLines[line - 1], own[k]) << piece.name << " line " << k + 1;
      // Describe formats an origin as "<piece> line <k>", with k counted from 1 within the piece.
      EXPECT_EQ(map.Describe(line), std::string(piece.name) + " line " + std::to_string(k + 1));
    }
  }
  // Fails when the composed text has lines after the last expected piece.
  EXPECT_EQ(line, int(composedLines.size()));
}

TEST(SourceMap, EveryComposedLineIsTracedToItsPieceAndItsOwnLine) {
  ComposeFeatures features;
  features.relief = true;
  features.memory = true;
  features.pre = true;
  const auto programs = ComposePrograms(kLook, features, kLibraries);
  // The common library appears after the safe-math rewrite in every program, while the safe-math
  // library itself appears verbatim.
  const std::string common = RewriteSafeMath(std::string(kLibraries.common));
  // The side programs carry the renamed look, rewritten, with the final line break that kLook
  // lacks added.
  const std::string sideLook = RewriteSafeMath(Replaced(kLook, "void main()", "void fxUnusedMainVyr()") + "\n");
  const std::string shortDeclarations(vyr::compose::ShortDeclarations());
  {
    SCOPED_TRACE("main");
    // The main program's pieces: defines for all three features, the main declarations without
    // their first character, both libraries, the look body and the rewritten wrapper main, in that
    // order.
    ExpectTraced(programs.main, programs.mainMap,
                 {{"feature defines", vyr::compose::FeatureDefines(true, true, true)},
                  {"declarations", std::string(vyr::compose::MainDeclarations()).substr(1)},
                  {"safe-math library", std::string(kLibraries.safeMath)},
                  {"common library", common},
                  {"look", RewriteSafeMath(vyr::compose::LookBodyText(kLook))},
                  {"wrapper main", RewriteSafeMath(std::string(kLibraries.wrapperMain))}});
  }
  {
    SCOPED_TRACE("memory");
    // The memory program starts with a single define line and the short declarations, and ends
    // with the memory main unrewritten.
    ExpectTraced(programs.memory, programs.memoryMap,
                 {{"define line", "#define FX_STATE 1\n"},
                  {"declarations", shortDeclarations},
                  {"safe-math library", std::string(kLibraries.safeMath)},
                  {"common library", common},
                  {"look", sideLook},
                  {"memory main", std::string(kLibraries.memoryMain)}});
  }
  {
    SCOPED_TRACE("pre");
    // Same layout as memory, with the pre define and the pre main.
    ExpectTraced(programs.pre, programs.preMap,
                 {{"define line", "#define FX_PRE 1\n"},
                  {"declarations", shortDeclarations},
                  {"safe-math library", std::string(kLibraries.safeMath)},
                  {"common library", common},
                  {"look", sideLook},
                  {"pre main", std::string(kLibraries.preMain)}});
  }
}

TEST(SourceMap, LinesOutsideEveryPieceHaveNoOrigin) {
  SourceMap map;
  // An empty map names no origin for any line.
  EXPECT_EQ(map.Describe(1), "");
  map.Add("first", "a\nb\n");
  map.Add("second", "c");
  map.Add("third", "d\ne\n");  // begins on the line "c" ends, so owns from the line after
  EXPECT_EQ(map.Describe(0), "");
  EXPECT_EQ(map.Describe(2), "first line 2");
  EXPECT_EQ(map.Describe(3), "second line 1");
  EXPECT_EQ(map.Describe(4), "third line 1");
}

}  // namespace
