#include "framework/debris/debris_material.h"

#include <algorithm>
#include <cmath>

namespace vyr::debris {

namespace {

// Built from the two halves of the table (motion, then drawing) so each row reads as it
// was tuned; the struct keeps the stored field order.
constexpr DebrisMaterial Row(float g, float tau, float inherit, float pop, float spin, float life, float sizeMin,
                             float sizeMax, float spawn, float drip, float turb, float sizeBy, float rest, float fric,
                             float collide, DebrisShape shape, float stretch, float expand, float twinkle,
                             float additive, float quant, float flutA, float flutW) {
  return DebrisMaterial{g,       tau,     inherit, pop,     spin,     flutA, flutW, stretch,
                        expand,  twinkle, additive, life,   sizeMin,  sizeMax, spawn, drip,
                        quant,   turb,    shape,   sizeBy,  rest,     fric,  collide};
}

constexpr std::array<DebrisMaterial, kDebrisMaterialCount> kMaterials = {{
    // mG    mTau  mInherit mPop  mSpin mLife mSizeMin mSizeMax mSpawn mDrip mTurb mSizeBy mRest mFric mCollide
    //   mShape mStretch mExpand mTwinkle mAdditive mQuant mFlutA mFlutW
    Row(0.03f, 0.3f, 2.0f, 0.13f, 3.5f, 1.8f, 0.012f, 0.034f, 1.0f, 0.0f, 0.0f, 0.3f, 0.25f, 0.4f, 1.0f,  //
        kChip, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f),  // Fragment
    Row(4.9f, 2.5f, 1.2f, 0.35f, 6.0f, 2.2f, 0.012f, 0.03f, 1.0f, 0.0f, 0.0f, 1.0f, 0.45f, 0.3f, 1.0f,  //
        kPolygon, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f),  // Solid
    Row(4.9f, 0.09f, 1.4f, 0.2f, 1.5f, 3.0f, 0.016f, 0.032f, 1.0f, 0.0f, 0.0f, 0.5f, 0.1f, 0.6f, 1.0f,  //
        kLeaf, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.28f, 5.0f),  // Leaf Paper
    Row(4.9f, 1.5f, 1.3f, 0.45f, 0.0f, 1.4f, 0.004f, 0.012f, 2.2f, 1.0f, 0.0f, -1.0f, 0.05f, 0.25f, 1.0f,  //
        kDrop, 0.12f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f),  // Water
    Row(4.9f, 0.9f, 0.9f, 0.15f, 0.0f, 1.6f, 0.008f, 0.022f, 1.0f, 1.0f, 0.0f, -0.5f, 0.0f, 0.9f, 1.0f,  //
        kDrop, 0.25f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f),  // Viscous
    Row(-0.9f, 0.45f, 0.8f, 0.1f, 0.8f, 2.0f, 0.02f, 0.045f, 1.2f, 0.0f, 0.25f, 1.0f, 0.0f, 0.05f, 1.0f,  //
        kGas, 0.0f, 2.2f, 0.0f, 0.5f, 0.0f, 0.0f, 0.0f),  // Gas Fire
    Row(0.0f, 0.35f, 0.7f, 0.08f, 0.0f, 1.0f, 0.006f, 0.016f, 1.6f, 0.0f, 0.05f, 0.0f, 0.0f, 0.0f, 0.0f,  //
        kLight, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f),  // Light
    Row(2.2f, 0.7f, 1.6f, 0.3f, 0.0f, 0.9f, 0.004f, 0.01f, 2.0f, 0.0f, 0.0f, -0.3f, 0.5f, 0.2f, 1.0f,  //
        kSpark, 0.35f, 0.0f, 0.3f, 1.0f, 0.0f, 0.0f, 0.0f),  // Sparks
    Row(4.9f, 0.22f, 1.1f, 0.15f, 0.0f, 1.6f, 0.003f, 0.007f, 3.0f, 0.0f, 0.02f, 0.0f, 0.2f, 0.5f, 1.0f,  //
        kGrain, 0.05f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f),  // Sand Dust
    Row(3.0f, 0.6f, 1.0f, 0.12f, 0.0f, 1.2f, 0.008f, 0.02f, 1.2f, 0.0f, 0.0f, 0.5f, 0.3f, 0.3f, 1.0f,  //
        kBlock, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f),  // Digital
}};

}  // namespace

const std::array<DebrisMaterial, kDebrisMaterialCount>& DebrisMaterials() { return kMaterials; }

int RoundedMaterialOption(float value) {
  // A value no integer can hold (NaN, huge) selects nothing rather than overflowing.
  if (!(std::fabs(value) < 1e6f)) return 0;
  return int(std::lround(value));
}

int DebrisMaterialRow(int roundedOption, int lookMaterial) {
  const int row = roundedOption == 1 ? lookMaterial : roundedOption - 2;
  return std::clamp(row, 0, kDebrisMaterialCount - 1);
}

}  // namespace vyr::debris
