#pragma once
// What a material's pieces are drawn as (its mShape), and which layers each shape draws into.
// The enum is the one source of the shape numbers: the debris programs get them as SHAPE_*
// defines.

namespace vyr::debris {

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

}  // namespace vyr::debris
