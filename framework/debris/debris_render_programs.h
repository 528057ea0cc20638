#pragma once
// The program texts of the debris render pass: the one list the pass compiles and the
// reference front end checks. Plain text, no GL.
#include <string>
#include <vector>

namespace vyr::debris {

// What a material's pieces are drawn as (its mShape).
enum DebrisShape : int { kChip, kPolygon, kLeaf, kDrop, kGas, kLight, kSpark, kGrain, kBlock, kShapeCount };

// Shapes whose pieces only glow leave the colour layers alone, shapes without glow the glow
// colours; the floor shadow (the front glow's alpha) is always drawn.
constexpr bool ShapeGlows(int shape) { return shape == kGas || shape == kLight || shape == kSpark; }
constexpr bool ShapeLayers(int shape) { return shape != kLight && shape != kSpark; }
// Gas puffs are large and soft and pile up many deep: clearing and composing the whole output
// once costs less than doing it over every puff's area.
constexpr bool ShapeOverlaps(int shape) { return shape == kGas; }

// The compositions of the layers: colour layers only, glow only, both.
enum DebrisComposition : int { kColourLayers, kGlowOnly, kLayersAndGlow, kCompositionCount };
constexpr int CompositionOf(int shape) {
  return ShapeLayers(shape) ? (ShapeGlows(shape) ? kLayersAndGlow : kColourLayers) : kGlowOnly;
}

struct ProgramText {
  std::string vertex;
  std::string fragment;
};

struct DebrisRenderProgramTexts {
  ProgramText table;   // the piece table, drawn over the whole table
  ProgramText clear;   // empties the layers over the areas
  ProgramText shadow;  // the floor shadows into the front glow's alpha
  ProgramText draw[kShapeCount];
  ProgramText compose[kCompositionCount];
  ProgramText composeOutput;  // both layers over the whole output (shapes that pile up)

  std::vector<const ProgramText*> All() const;
};

// Composed once, on first use.
const DebrisRenderProgramTexts& DebrisRenderPrograms();

}  // namespace vyr::debris
