// Marks piece `piece` in this tile's texel of the bin target (logical OR with what earlier
// pieces marked) when it can touch a pixel of the tile: through its reach (and, for drops
// and sparks, the capsule around their travel) in the piece bins, through its contact
// shadow in the shadow bins. Composed after debris_piece_table.glsl.
flat in int piece;
layout(location = 0) out uvec4 pieceMask;

uniform vec2 viewSize;  // output pixels
uniform int tileSize;   // output pixels a tile side
uniform float aspect;
uniform int boxKind;  // 0 the reach, 1 the contact shadow

// Squared distance from `p` to the box [lo, hi].
float boxDistance2(vec2 p, vec2 lo, vec2 hi) {
  vec2 d = max(max(lo - p, p - hi), vec2(0.0));
  return dot(d, d);
}

float segmentDistance(vec2 p, vec2 a, vec2 b) {
  vec2 ab = b - a;
  float t = clamp(dot(p - a, ab) / max(dot(ab, ab), 1e-12), 0.0, 1.0);
  return length(p - a - ab * t);
}

bool boxesOverlap(vec2 loA, vec2 hiA, vec2 loB, vec2 hiB) { return all(lessThanEqual(loA, hiB)) && all(lessThanEqual(loB, hiA)); }

void main() {
  // Tile edges in P space; every pixel centre of the tile lies strictly inside.
  vec2 tile = floor(gl_FragCoord.xy);
  vec2 uvLo = tile * float(tileSize) / viewSize;
  vec2 uvHi = min((tile + 1.0) * float(tileSize) / viewSize, vec2(1.0));
  vec2 lo = vec2(uvLo.x * aspect, uvLo.y);
  vec2 hi = vec2(uvHi.x * aspect, uvHi.y);
  vec4 bin = pieceRow(kRowBin, piece);
  vec4 reach = pieceRow(kRowReach, piece);
  bool touches;
  if (boxKind == 0) {
    touches = boxDistance2(reach.xy, lo, hi) <= bin.x * bin.x;
    if (bin.y >= 0.0) {
      vec4 streak = pieceRow(kRowStreak, piece);
      touches = touches && segmentDistance((lo + hi) * 0.5, streak.xy, streak.zw) <= (bin.y + length(hi - lo) * 0.5) * 1.001 + 1e-6;
    }
  } else {
    vec4 shadow = pieceRow(kRowShadow, piece);
    vec2 shadowLo = vec2(reach.x - bin.z, shadow.y - bin.z * 0.2);
    vec2 shadowHi = vec2(reach.x + bin.z, min(shadow.y + bin.z * 0.2, shadow.x));
    touches = boxesOverlap(lo, hi, shadowLo, shadowHi);
  }
  if (!touches) discard;
  pieceMask = uvec4(0u);
  pieceMask[piece / 32] = 1u << uint(piece % 32);
}
