// Where a piece appears on screen and how far from its centre it can touch a pixel. Shared
// by the bin pass (which tiles use a piece) and the render pass (which pixels it draws).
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
  if (mShape == 5)
    p.ext = max(p.ext, 4.4 * (szMax + 0.5 * p.spd * lastDt) + abs(mFlutA / max(mFlutW, 0.001)) * p.persp);
  return p;
}

// The contact shadow's floor line, projected like the piece (uv y 0.03 in the body's plane),
// and the top of the band it is drawn in (uv y 0.08 there).
float shadowFloorY(float persp) { return 0.5 + (0.03 - 0.5) * persp; }
float shadowBandTop(float persp) { return 0.5 + (0.08 - 0.5) * persp; }
