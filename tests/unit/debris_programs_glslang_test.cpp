// Every debris program as the passes compile it, vertex and fragment, through the reference
// GLSL front end (the passes' own tests compile them on the headless context).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/debris/debris_programs.h"
#include "tests/support/glsl_runner.h"

namespace vyr::test {
namespace {

TEST(DebrisPrograms, EveryProgramPassesTheReferenceFrontEnd) {
  const std::vector<const ffglex::ProgramText*> programs = debris::DebrisPrograms().All();
  // physics, atlas, table, clear, shadow; one draw per shape; the compositions; compose output
  EXPECT_EQ(programs.size(), size_t(5 + debris::kShapeCount + debris::kCompositionCount + 1));
  ExpectProgramsPassGlslang(programs);
}

// The GLSL names carry the enum's numbers, and each draw program picks its own shape.
TEST(DebrisPrograms, ShapeNamesCarryTheEnumNumbers) {
  struct Case {
    debris::DebrisShape shape;
    const char* name;
  };
  const Case cases[] = {{debris::kChip, "SHAPE_CHIP"},   {debris::kPolygon, "SHAPE_POLYGON"},
                        {debris::kLeaf, "SHAPE_LEAF"},   {debris::kDrop, "SHAPE_DROP"},
                        {debris::kGas, "SHAPE_GAS"},     {debris::kLight, "SHAPE_LIGHT"},
                        {debris::kSpark, "SHAPE_SPARK"}, {debris::kGrain, "SHAPE_GRAIN"},
                        {debris::kBlock, "SHAPE_BLOCK"}};
  static_assert(sizeof(cases) / sizeof(cases[0]) == debris::kShapeCount, "one case per shape");
  const debris::DebrisProgramTexts& texts = debris::DebrisPrograms();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string define = std::string("#define ") + c.name + " " + std::to_string(c.shape) + "\n";
    EXPECT_NE(texts.table.fragment.find(define), std::string::npos);
    EXPECT_NE(texts.draw[c.shape].fragment.find(std::string("#define SHAPE ") + c.name + "\n"), std::string::npos);
  }
}

}  // namespace
}  // namespace vyr::test
