// Where a piece appears on screen and how far from its centre it can touch a pixel: the
// piece table holds it for the areas each piece draws in and for the per-pixel test.
// Pixel blocks reach past the written bound (the snap moves them by up to 0.71 of a cell, end
// of life grows them and fades in a blob); the point light's halo fades slowly; both reach
// to where their contribution falls below half an 8-bit step.
uniform float lastDt;
uniform float aspect;
uniform float mStretch;
uniform float mExpand;
uniform float mQuant;
uniform float mFlutA;
uniform float mFlutW;
uniform int mShape;

const float DCAM = 2.0;  // camera distance, frame heights

vec4 pieceState(sampler2D s, int i) { return texelFetch(s, ivec2(i, 0), 0); }

struct Projection {
  float persp;  // nearer is bigger
  vec2 cp;      // centre, P space
  vec2 vP;      // velocity, P per second
  float spd;
  float sz0;    // projected size
  float ext;    // reach from cp
};

Projection projectPiece(vec4 s0, vec4 s2, vec4 s3) {
  Projection p;
  vec2 C = vec2(aspect * 0.5, 0.5);
  p.persp = DCAM / max(DCAM + s3.x, 0.35);
  p.cp = C + (vec2(s0.x * aspect, s0.y) - C) * p.persp;
  p.vP = vec2(s0.z * aspect, s0.w) * p.persp;
  p.spd = length(p.vP);
  p.sz0 = s2.x * p.persp;
  p.ext = p.sz0 * (1.0 + mStretch * p.spd * 8.0) * (1.0 + mExpand) * 1.7 + mFlutA * 0.2 + p.spd * lastDt * 1.5;
  float szMax = p.sz0 * (1.0 + mExpand) * 1.35;
  if (mQuant > 0.5) p.ext = max(p.ext, 0.71 * max(szMax, 0.004) + 1.85 * p.sz0 * (1.0 + mExpand));
  if (mShape == SHAPE_LIGHT)
    p.ext = max(p.ext, 4.4 * (szMax + 0.5 * p.spd * lastDt) + abs(mFlutA / max(mFlutW, 0.001)) * p.persp);
  // Soft shapes (drops, gas, grains) still show past 1.7 sizes, and a fluttering leaf sways by
  // its amplitude times the perspective.
  if (mShape == SHAPE_LEAF || mShape == SHAPE_DROP || mShape == SHAPE_GAS || mShape == SHAPE_GRAIN)
    p.ext = max(p.ext, p.sz0 * (1.0 + mStretch * p.spd * 8.0) * (1.0 + mExpand) * (mShape == SHAPE_LEAF ? 1.7 : 2.0) +
                           abs(mFlutA / max(mFlutW, 0.001)) * p.persp + p.spd * lastDt * 1.5);
  return p;
}

// Drops and sparks stretch along their travel into a thin streak that the round reach
// overstates many times: they draw nothing above half an 8-bit step outside a capsule
// around their travel line. Across it a drop ends at one size and a spark's glow (colour up
// to kSparkGlow) fades below the cut by 1.11 sizes; near the end of life the blob reaches
// out to where its share falls below the cut. Every other shape has no capsule (width -1).
struct Streak {
  vec2 a, b;    // the travel line's ends
  float width;  // the capsule's radius
};

const float kDrawCut = 0.0015;  // what an area may leave out: under half an 8-bit step, with a margin
const float kSparkGlow = 2.31;    // the brightest spark colour: 1.8 times the largest variety

// `sz`: the piece's size this frame; `endB`: its end-of-life blend.
Streak streakOf(Projection p, float sz, float endB) {
  Streak s = Streak(p.cp, p.cp, -1.0);
  if ((mShape != SHAPE_DROP && mShape != SHAPE_SPARK) || mQuant > 0.5) return s;
  vec2 e = p.spd > 1e-4 ? p.vP / p.spd : vec2(0.0, mShape == SHAPE_DROP ? -1.0 : 1.0);
  float szMax = p.sz0 * (1.0 + mExpand) * 1.35;
  float blur = p.spd * lastDt * 0.5;  // blurLen times the size
  float behind, ahead;
  if (mShape == SHAPE_DROP) {
    behind = ahead = szMax * (1.0 + mStretch * p.spd * 8.0) + blur;
  } else {
    behind = szMax * (1.0 + mStretch * p.spd * 14.0) + blur;
    ahead = 0.3 * behind;
  }
  s.a = p.cp - e * behind;
  s.b = p.cp + e * ahead;
  float brightest = mShape == SHAPE_SPARK ? kSparkGlow : 1.0;
  float core = mShape == SHAPE_SPARK ? 1.11 : 1.0;
  float blob = 0.35 * endB * (1.0 - 0.85 * endB) * 0.85 * brightest;
  float blobReach = blob > kDrawCut ? sqrt(log(blob / kDrawCut) / 1.6) : 0.0;
  s.width = sz * max(core, blobReach) + abs(mFlutA / max(mFlutW, 0.001)) * p.persp;
  return s;
}

// Gas puffs are drawn with the reach of their largest size, but a young puff is smaller and
// an old one thinner: the radius, in sizes, beyond which a puff's share of a pixel (its
// colour, at most 1.28, times its density with the end-of-life blob and the fades
// `fades`) stays below kDrawCut whatever the angles of its two side puffs. The share
// only falls beyond 0.45 sizes, so bisection finds it.
float gasShare(float r, float divisor, float endB, float fades) {
  float near45 = max(r - 0.45, 0.0), near40 = max(r - 0.4, 0.0);
  float m = (exp(-2.2 * r * r) + 0.7 * exp(-3.0 * near45 * near45) + 0.6 * exp(-3.5 * near40 * near40)) * 0.32 / divisor;
  float blob = exp(-1.6 * r * r) * 0.85;
  return 1.28 * (m + 0.35 * endB * blob) * (1.0 - 0.85 * endB) * fades;
}

float gasRadius(float divisor, float endB, float fades) {
  float lo = 0.45, hi = 8.0;
  if (gasShare(lo, divisor, endB, fades) < kDrawCut) return lo;
  for (int step = 0; step < 24; ++step) {
    float mid = 0.5 * (lo + hi);
    if (gasShare(mid, divisor, endB, fades) < kDrawCut) hi = mid;
    else lo = mid;
  }
  return hi;
}

// The contact shadow's floor line, projected like the piece (uv y 0.03 in the body's plane),
// and the top of the band it is drawn in (uv y 0.08 there).
float shadowFloorY(float persp) { return 0.5 + (0.03 - 0.5) * persp; }
float shadowBandTop(float persp) { return 0.5 + (0.08 - 0.5) * persp; }
