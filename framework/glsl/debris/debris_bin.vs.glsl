// One instance per piece, drawn as a strip of four vertices over the bin target (one texel
// per screen tile): the box of tiles its reach (boxKind 0) or its contact shadow (boxKind 1)
// can touch, widened by a tile so that every such tile's centre is covered. Pieces without
// that box collapse outside the clip volume. Composed after debris_piece_table.glsl.
uniform vec2 viewSize;  // output pixels
uniform int tileSize;   // output pixels a tile side
uniform float aspect;
uniform int boxKind;

flat out int piece;

void main() {
  piece = gl_InstanceID;
  vec4 bin = pieceRow(kRowBin, piece);
  vec4 reach = pieceRow(kRowReach, piece);
  vec4 shadow = pieceRow(kRowShadow, piece);
  bool drawn = boxKind == 0 ? bin.x >= 0.0 : bin.z >= 0.0;
  vec2 lo = boxKind == 0 ? reach.xy - bin.x : vec2(reach.x - bin.z, shadow.y - bin.z * 0.2);
  vec2 hi = boxKind == 0 ? reach.xy + bin.x : vec2(reach.x + bin.z, min(shadow.y + bin.z * 0.2, shadow.x));
  vec2 tilesPerUV = viewSize / float(tileSize);
  vec2 tileLo = vec2(lo.x / aspect, lo.y) * tilesPerUV - 1.0;
  vec2 tileHi = vec2(hi.x / aspect, hi.y) * tilesPerUV + 1.0;
  vec2 corner = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));
  vec2 bins = ceil(tilesPerUV);
  vec2 position = clamp(mix(tileLo, tileHi, corner) / bins, -1.0, 2.0);
  gl_Position = drawn ? vec4(position * 2.0 - 1.0, 0.0, 1.0) : vec4(2.0, 2.0, 2.0, 1.0);
}
