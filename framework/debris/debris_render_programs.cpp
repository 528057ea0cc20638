/*
 * Builds every program text of the debris render pass once and hands them out as one table. The
 * piece table pairs the plain pass vertex stage with the reach, table and piece fragment code.
 * Each area program (clear, shadow, one per shape, one per composition) uses the piece quad vertex
 * stage. The whole-output composer uses the pass vertex stage.
 */
#include "framework/debris/debris_render_programs.h"

#include "framework/debris/debris_program_text.h"
#include "glsl/kDebrisComposeFS.h"
#include "glsl/kDebrisLayersClearFS.h"
#include "glsl/kDebrisPieceDrawFS.h"
#include "glsl/kDebrisPieceFS.h"
#include "glsl/kDebrisPieceQuadVS.h"
#include "glsl/kDebrisPieceTableGLSL.h"
#include "glsl/kDebrisReachGLSL.h"
#include "glsl/kDebrisShadowFS.h"
#include "glsl/kPassVS.h"

namespace vyr::debris {

namespace {

// A program drawn over the pieces' areas (debris_piece_quad.vs.glsl).
ProgramText QuadProgram(const std::string& defines, const char* fragment) {
  // The table code goes into both stages; in the fragment text it follows the defines, so those
  // defines are already in effect when it is read.
  const std::string table = glsl::kDebrisPieceTableGLSL;
  return {"#version 410 core\n" + table + glsl::kDebrisPieceQuadVS,
          DebrisProgramText((defines + table + fragment).c_str())};
}

// Example: kColourLayers gives LAYERS 1 and GLOWS 0, kGlowOnly gives LAYERS 0 and GLOWS 1,
// kLayersAndGlow gives both 1; the bool comparisons print as 1 or 0.
std::string CompositionDefines(int composition) {
  return "#define LAYERS " + std::to_string(composition != kGlowOnly) + "\n#define GLOWS " +
         std::to_string(composition != kColourLayers) + "\n";
}

DebrisRenderProgramTexts Compose() {
  DebrisRenderProgramTexts texts;
  const std::string tableBody =
      std::string(glsl::kDebrisReachGLSL) + glsl::kDebrisPieceTableGLSL + glsl::kDebrisPieceFS;
  texts.table = {glsl::kPassVS, DebrisProgramText(tableBody.c_str())};
  texts.clear = QuadProgram("", glsl::kDebrisLayersClearFS);
  texts.shadow = QuadProgram("", glsl::kDebrisShadowFS);
  for (int shape = 0; shape < kShapeCount; ++shape)
    texts.draw[shape] = QuadProgram("#define SHAPE " + std::to_string(shape) + "\n", glsl::kDebrisPieceDrawFS);
  for (int composition = 0; composition < kCompositionCount; ++composition)
    texts.compose[composition] = QuadProgram(CompositionDefines(composition), glsl::kDebrisComposeFS);
  // The whole-output path serves shapes that pile up, and ShapeOverlaps names only gas, whose
  // CompositionOf is kLayersAndGlow, so this text always has both layers and glow on.
  const std::string outputBody = CompositionDefines(kLayersAndGlow) + glsl::kDebrisComposeFS;
  texts.composeOutput = {glsl::kPassVS, DebrisProgramText(outputBody.c_str())};
  return texts;
}

}  // namespace

// Order: table, clear, shadow, the draw texts by shape number, the compositions by number, then
// composeOutput; the pointers stay valid as long as this object does.
std::vector<const ProgramText*> DebrisRenderProgramTexts::All() const {
  std::vector<const ProgramText*> all = {&table, &clear, &shadow};
  for (const ProgramText& text : draw) all.push_back(&text);
  for (const ProgramText& text : compose) all.push_back(&text);
  all.push_back(&composeOutput);
  return all;
}

const DebrisRenderProgramTexts& DebrisRenderPrograms() {
  // A function-local static is built on the first call, with thread-safe initialisation, and every
  // later call returns the same object.
  static const DebrisRenderProgramTexts texts = Compose();
  return texts;
}

}  // namespace vyr::debris
