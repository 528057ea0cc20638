#pragma once
// What the debris is made of: ten fixed materials, and the row a "Material" option value
// selects. Plain data; the simulation and the drawing send each field as the uniform of the
// same name.
#include <array>

#include "framework/debris/debris_shape.h"

namespace vyr::debris {

// Field order is the stored order. Sizes are half-extents in frame heights, speeds in frame
// UV per second, times in seconds.
struct DebrisMaterial {
  float mG;         // gravity downwards; negative rises; [0, 0.5) means a small random gravity
  float mTau;       // drag time constant of a middle-sized piece
  float mInherit;   // share of the body's velocity a piece takes with it
  float mPop;       // outward pop along the outline normal, and depth scatter
  float mSpin;      // spin and tumble rate
  float mFlutA;     // flutter amplitude
  float mFlutW;     // flutter angular frequency; above 0 also wobbles angle and tilt
  float mStretch;   // elongation with speed
  float mExpand;    // growth over the piece's life
  float mTwinkle;   // depth of the brightness flicker
  float mAdditive;  // share of the piece that adds light
  float mLife;      // lifetime, times the piece's own factor 0.6 to 1.4
  float mSizeMin;   // smallest typical size
  float mSizeMax;   // largest typical size
  float mSpawn;     // spawn-rate factor
  float mDrip;      // above 0: slow undersides shed drips
  float mQuant;     // above 0.5: pieces snap to a grid of their own size
  float mTurb;      // random turbulence strength
  int mShape;       // a DebrisShape; sent as an int uniform
  float mSizeBy;    // violent moves push the size towards mSizeMax (> 0) or mSizeMin (< 0)
  float mRest;      // restitution on body, floor and walls
  float mFric;      // friction on body and floor
  float mCollide;   // collision factor, times the "Collide" parameter
};

inline constexpr int kDebrisMaterialCount = 10;
inline constexpr int kSparksRow = 7;

// Rows in the order of the "Material" labels after "None" and "Auto": "Fragment", "Solid",
// "Leaf Paper", "Water", "Viscous", "Gas Fire", "Light", "Sparks", "Sand Dust", "Digital".
const std::array<DebrisMaterial, kDebrisMaterialCount>& DebrisMaterials();

// The "Material" option value rounded to the nearest integer; 0 ("None") means no debris.
int RoundedMaterialOption(float value);

// The row an option selects: 1 ("Auto") is the look's own material, 2 and up are rows 0
// and up; always within 0 to 9. Only meaningful when the rounded option is not 0.
int DebrisMaterialRow(int roundedOption, int lookMaterial);

}  // namespace vyr::debris
