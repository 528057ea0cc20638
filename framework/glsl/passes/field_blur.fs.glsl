#version 410 core
// One direction of the mask blurs: a small Gaussian (sigma 2 texels) into g and a wide one
// (sigma 12, every third texel) into b. The horizontal pass blurs r into both; the vertical
// pass blurs g and b further. r and a pass through.
// Every tap lies on a texel centre (dir is a whole number of texels), so taps are fetched
// unfiltered, clamped to the edge as the sampler would.
uniform sampler2D src;
uniform vec2 dir;
uniform float passIndex;
out vec4 fragColor;

void main() {
  bool horizontal = passIndex < 0.5;
  ivec2 size = textureSize(src, 0);
  ivec2 p = ivec2(gl_FragCoord.xy);
  ivec2 stepTexels = ivec2(round(dir * vec2(size)));
  vec4 c = texelFetch(src, p, 0);
  float smallSum = 0.0;
  float smallWeight = 0.0;
  for (int i = -4; i <= 4; ++i) {
    float w = exp(-float(i * i) / 8.0);
    vec4 s = texelFetch(src, clamp(p + stepTexels * i, ivec2(0), size - 1), 0);
    smallSum += w * (horizontal ? s.r : s.g);
    smallWeight += w;
  }
  float wideSum = 0.0;
  float wideWeight = 0.0;
  for (int i = -7; i <= 7; ++i) {
    float w = exp(-float(i * i) / 32.0);
    vec4 s = texelFetch(src, clamp(p + stepTexels * (i * 3), ivec2(0), size - 1), 0);
    wideSum += w * (horizontal ? s.r : s.b);
    wideWeight += w;
  }
  fragColor = vec4(c.r, smallSum / smallWeight, wideSum / wideWeight, c.a);
}
