// One texel per screen tile: bit i of (r, g, b) is set when live piece i can touch a pixel of
// the tile, through its reach or its contact shadow. Shadows fainter than kShadowCut are
// left out (below half an 8-bit step).
in vec2 uv;
layout(location = 0) out uvec4 pieceMask;

uniform sampler2D s0Tex;
uniform sampler2D s1Tex;
uniform sampler2D s2Tex;
uniform sampler2D s3Tex;
uniform vec2 viewSize;  // output pixels
uniform int tileSize;  // output pixels a tile side

const float kShadowCut = 0.001;

// Squared distance from `p` to the box [lo, hi].
float boxDistance2(vec2 p, vec2 lo, vec2 hi) {
  vec2 d = max(max(lo - p, p - hi), vec2(0.0));
  return dot(d, d);
}

bool boxesOverlap(vec2 loA, vec2 hiA, vec2 loB, vec2 hiB) { return all(lessThanEqual(loA, hiB)) && all(lessThanEqual(loB, hiA)); }

void main() {
  // Tile edges in P space; every pixel centre of the tile lies strictly inside.
  vec2 tile = floor(gl_FragCoord.xy);
  vec2 uvLo = tile * float(tileSize) / viewSize;
  vec2 uvHi = min((tile + 1.0) * float(tileSize) / viewSize, vec2(1.0));
  vec2 lo = vec2(uvLo.x * aspect, uvLo.y);
  vec2 hi = vec2(uvHi.x * aspect, uvHi.y);
  uvec3 bits = uvec3(0u);
  for (int i = 0; i < 96; ++i) {
    float life = pieceState(s1Tex, i).x;
    if (life <= 0.0) continue;
    vec4 s0 = pieceState(s0Tex, i);
    Projection p = projectPiece(s0, pieceState(s2Tex, i), pieceState(s3Tex, i));
    // The margin covers rounding between this test and the per-pixel one.
    float reach = p.ext * 1.001 + 1e-6;
    bool touches =
        boxDistance2(p.cp, lo, hi) <= reach * reach && streakNear(p, (lo + hi) * 0.5, length(hi - lo) * 0.5);
    float hgt = s0.y - 0.03;
    float strength = exp(-max(hgt, 0.0) * 12.0) * 0.5;
    if (!touches && hgt < 0.2 && life >= 0.001 && strength > kShadowCut) {
      float rx = sqrt(max(2.0 * p.sz0 * p.sz0, 1e-6) * log(strength / kShadowCut)) * 1.001 + 1e-6;
      float floorY = shadowFloorY(p.persp);
      vec2 shadowLo = vec2(p.cp.x - rx, floorY - rx * 0.2);
      vec2 shadowHi = vec2(p.cp.x + rx, min(floorY + rx * 0.2, shadowBandTop(p.persp)));
      touches = boxesOverlap(lo, hi, shadowLo, shadowHi);
    }
    if (touches) bits[i / 32] |= 1u << uint(i % 32);
  }
  pieceMask = uvec4(bits, 0u);
}
