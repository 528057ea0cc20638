// One instance per screen tile, drawn as a strip of four vertices: tiles that no piece
// touches collapse outside the clip volume, so the pieces' program runs only where a piece
// can draw; the rest of the output is the plain copy drawn before.
uniform usampler2D binTex;
uniform usampler2D shadowBinTex;
uniform vec2 viewSize;  // output pixels
uniform int tileSize;   // output pixels a tile side

void main() {
  int columns = textureSize(binTex, 0).x;
  ivec2 tile = ivec2(gl_InstanceID % columns, gl_InstanceID / columns);
  uvec4 mask = texelFetch(binTex, tile, 0) | texelFetch(shadowBinTex, tile, 0);
  vec2 corner = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));
  vec2 position = min((vec2(tile) + corner) * float(tileSize), viewSize) / viewSize;
  gl_Position = (mask.r | mask.g | mask.b) == 0u ? vec4(2.0, 2.0, 2.0, 1.0) : vec4(position * 2.0 - 1.0, 0.0, 1.0);
}
