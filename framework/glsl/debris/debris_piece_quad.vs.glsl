// One instance per piece, drawn as a strip of four vertices over the part of the output it
// can draw in: the square around its reach, or for drops and sparks the rectangle around
// the capsule of their travel (quadKind 0), or the box of its contact shadow (quadKind 1).
// Each side is widened by a pixel so that every pixel centre the exact test accepts is
// covered. Pieces without such an area, or outside `layer`, collapse outside the clip
// volume. Hands the piece's table rows to the fragment program as they are.
// Composed after debris_piece_table.glsl.
uniform vec2 viewSize;  // output pixels
uniform float aspect;
uniform int quadKind;
uniform int layer;  // quadKind 0: 1 the pieces in front of the body's plane, 0 those behind, -1 both

flat out vec4 rows[kTableRows];
flat out int piece;

void main() {
  piece = gl_InstanceID;
  for (int r = 0; r < kTableRows; ++r) rows[r] = pieceRow(r, piece);
  vec4 reach = rows[kRowReach];
  vec4 shadow = rows[kRowShadow];
  vec4 bounds = rows[kRowBounds];
  vec2 corner = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1)) * 2.0 - 1.0;
  float pixel = length(vec2(aspect, 1.0) / viewSize);  // a pixel's diagonal in P
  vec2 P;
  bool drawn;
  if (quadKind == 0) {
    drawn = bounds.x >= 0.0 && (layer < 0 || (shadow.w > 0.5) == (layer == 1));
    float radius = bounds.x + pixel;
    vec4 streak = rows[kRowStreak];
    vec2 axis = streak.zw - streak.xy;
    float length2 = dot(axis, axis);
    if (bounds.y >= 0.0 && length2 > 1e-12) {
      // The capsule's rectangle, cut to the square around the reach.
      vec2 along = axis / sqrt(length2);
      vec2 across = vec2(-along.y, along.x);
      vec2 middle = (streak.xy + streak.zw) * 0.5;
      vec2 extent = vec2(sqrt(length2) * 0.5, 0.0) + reach.w + pixel;
      vec2 centre = vec2(dot(reach.xy - middle, along), dot(reach.xy - middle, across));
      vec2 lo = max(-extent, centre - radius), hi = min(extent, centre + radius);
      vec2 at = mix(lo, hi, corner * 0.5 + 0.5);
      P = middle + along * at.x + across * at.y;
      drawn = drawn && all(lessThan(lo, hi));
    } else {
      P = reach.xy + corner * radius;
    }
  } else {
    drawn = bounds.z >= 0.0;
    vec2 lo = vec2(reach.x - bounds.z, shadow.y - bounds.z * 0.2) - pixel;
    vec2 hi = vec2(reach.x + bounds.z, min(shadow.y + bounds.z * 0.2, shadow.x)) + pixel;
    P = mix(lo, hi, corner * 0.5 + 0.5);
  }
  vec2 uv = vec2(P.x / aspect, P.y);
  gl_Position = drawn ? vec4(uv * 2.0 - 1.0, 0.0, 1.0) : vec4(2.0, 2.0, 2.0, 1.0);
}
