// A piece's contact shadow on the floor below the band's top, into the alpha of the front
// glow target, where the strongest shadow of all pieces is kept (a maximum blend).
// Composed after the hash and debris_piece_table.glsl.
layout(location = 0) out vec4 shadowOut;

flat in vec4 rows[kTableRows];
flat in int piece;

uniform vec2 viewSize;  // output pixels; the layer targets are the output's size
uniform float aspect;

void main() {
  vec2 uv = gl_FragCoord.xy / viewSize;
  vec2 P = vec2(uv.x * aspect, uv.y);
  vec4 reach = rows[kRowReach];
  vec4 shadow = rows[kRowShadow];
  if (uv.y >= shadow.x) discard;
  vec2 sp = vec2(P.x - reach.x, (P.y - shadow.y) * 5.0);
  shadowOut = vec4(0.0, 0.0, 0.0, exp(-dot(sp, sp) / shadow.z) * rows[kRowExtra].x);
}
