// The atlas: one 32 x 32 tile per piece (12 columns, 8 rows). A newborn's tile takes this
// frame's effect around its birth point, a square of half-extent `size` frame heights; every
// other tile is copied unchanged.
in vec2 uv;
out vec4 fragColor;

uniform sampler2D fxTex;
uniform sampler2D prevAtlas;
uniform sampler2D s0Tex;
uniform sampler2D s2Tex;
uniform float aspect;

void main() {
  const vec2 grid = vec2(12.0, 8.0);
  ivec2 tile = ivec2(floor(uv * grid));
  int index = tile.y * 12 + tile.x;
  vec4 s2 = texelFetch(s2Tex, ivec2(index, 0), 0);
  if (s2.z < 0.5) {
    fragColor = texelFetch(prevAtlas, ivec2(gl_FragCoord.xy), 0);
    return;
  }
  vec2 loc = fract(uv * grid) * 2.0 - 1.0;
  vec2 birth = texelFetch(s0Tex, ivec2(index, 0), 0).xy;
  fragColor = texture(fxTex, birth + loc * s2.x * vec2(1.0 / aspect, 1.0));
}
