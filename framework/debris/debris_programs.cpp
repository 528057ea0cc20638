/*
 * Builds every debris program text once and keeps it for the life of the process. Each fragment
 * program starts with the version line, the SHAPE_* defines and the shared hash, then its body.
 * Area programs put the piece table in front of both the vertex and the fragment body. Draw
 * programs are made once per shape with a SHAPE define, and compose programs once per composition
 * with LAYERS and GLOWS defines. A whole-output compose program is added, and All lists every
 * program in one fixed order.
 */
#include "framework/debris/debris_programs.h"

#include <utility>

#include "glsl/kDebrisAtlasFS.h"
#include "glsl/kDebrisComposeFS.h"
#include "glsl/kDebrisHashGLSL.h"
#include "glsl/kDebrisLayersClearFS.h"
#include "glsl/kDebrisPhysicsFS.h"
#include "glsl/kDebrisPieceDrawFS.h"
#include "glsl/kDebrisPieceFS.h"
#include "glsl/kDebrisPieceQuadVS.h"
#include "glsl/kDebrisPieceTableGLSL.h"
#include "glsl/kDebrisReachGLSL.h"
#include "glsl/kDebrisShadowFS.h"
#include "glsl/kPassVS.h"

namespace vyr::debris {

namespace {

// The GLSL name of a shape, after "SHAPE_"; every shape has one (the switch is exhaustive).
const char* ShapeName(DebrisShape shape) {
  switch (shape) {
    case kChip: return "CHIP";
    case kPolygon: return "POLYGON";
    case kLeaf: return "LEAF";
    case kDrop: return "DROP";
    case kGas: return "GAS";
    case kLight: return "LIGHT";
    case kSpark: return "SPARK";
    case kGrain: return "GRAIN";
    case kBlock: return "BLOCK";
    case kShapeCount: break;
  }
  // Reached only for kShapeCount, which the loops below stop before.
  return "";
}

// For each shape value n this writes one line, "#define SHAPE_<name> n", so the GLSL can compare
// against the same numbers as the C++ enum.
std::string ShapeDefines() {
  std::string defines;
  for (int shape = 0; shape < kShapeCount; ++shape)
    defines += std::string("#define SHAPE_") + ShapeName(DebrisShape(shape)) + " " + std::to_string(shape) + "\n";
  return defines;
}

// A program drawn over the pieces' areas (debris_piece_quad.vs.glsl).
ffglex::ProgramText QuadProgram(std::string label, const std::string& defines, const char* fragment) {
  // The fragment side ends up as: version, shape defines, hash, then the caller's defines, the
  // table and the body. Any defines therefore follow the hash.
  const std::string table = glsl::kDebrisPieceTableGLSL;
  return {std::move(label), "#version 410 core\n" + table + glsl::kDebrisPieceQuadVS,
          DebrisProgramText(defines + table + fragment)};
}

// A program drawn over a whole target (pass.vs.glsl).
ffglex::ProgramText FullScreenProgram(std::string label, const std::string& body) {
  return {std::move(label), glsl::kPassVS, DebrisProgramText(body)};
}

// kGlowOnly gives LAYERS 0 and GLOWS 1, kColourLayers gives LAYERS 1 and GLOWS 0, and any other
// composition gives both 1.
std::string CompositionDefines(int composition) {
  return "#define LAYERS " + std::to_string(composition != kGlowOnly) + "\n#define GLOWS " +
         std::to_string(composition != kColourLayers) + "\n";
}

DebrisProgramTexts Compose() {
  DebrisProgramTexts texts;
  texts.physics = FullScreenProgram("debris physics", glsl::kDebrisPhysicsFS);
  texts.atlas = FullScreenProgram("debris atlas", glsl::kDebrisAtlasFS);
  texts.table = FullScreenProgram(
      "debris table", std::string(glsl::kDebrisReachGLSL) + glsl::kDebrisPieceTableGLSL + glsl::kDebrisPieceFS);
  texts.clear = QuadProgram("debris clear", "", glsl::kDebrisLayersClearFS);
  texts.shadow = QuadProgram("debris shadow", "", glsl::kDebrisShadowFS);
  for (int shape = 0; shape < kShapeCount; ++shape) {
    const std::string name = std::string("SHAPE_") + ShapeName(DebrisShape(shape));
    texts.draw[shape] = QuadProgram("debris draw " + name, "#define SHAPE " + name + "\n", glsl::kDebrisPieceDrawFS);
  }
  for (int composition = 0; composition < kCompositionCount; ++composition)
    texts.compose[composition] = QuadProgram("debris compose " + std::to_string(composition),
                                             CompositionDefines(composition), glsl::kDebrisComposeFS);
  texts.composeOutput =
      FullScreenProgram("debris compose output", CompositionDefines(kLayersAndGlow) + glsl::kDebrisComposeFS);
  return texts;
}

}  // namespace

// The order is physics, atlas, table, clear, shadow, the draws in shape order, the compositions,
// then the whole-output compose.
std::vector<const ffglex::ProgramText*> DebrisProgramTexts::All() const {
  std::vector<const ffglex::ProgramText*> all = {&physics, &atlas, &table, &clear, &shadow};
  for (const ffglex::ProgramText& text : draw) all.push_back(&text);
  for (const ffglex::ProgramText& text : compose) all.push_back(&text);
  all.push_back(&composeOutput);
  return all;
}

const DebrisProgramTexts& DebrisPrograms() {
  // A function-local static, so the texts are composed on the first call and that initialisation
  // is thread-safe.
  static const DebrisProgramTexts texts = Compose();
  return texts;
}

std::string DebrisProgramText(const std::string& body) {
  // The head is built once. ShapeDefines depends only on the shape enum.
  static const std::string head = "#version 410 core\n" + ShapeDefines() + glsl::kDebrisHashGLSL;
  return head + body;
}

}  // namespace vyr::debris
