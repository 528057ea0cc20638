#version 410 core
// Test reference: the mask blur as it was, with filtered reads at texel centres.
// One direction of the mask blurs: a small Gaussian (sigma 2 texels) into g and a wide one
// (sigma 12, every third texel) into b. The horizontal pass blurs r into both; the vertical
// pass blurs g and b further. r and a pass through.
uniform sampler2D src;
uniform vec2 dir;
uniform float passIndex;
in vec2 uv;
out vec4 fragColor;

void main() {
  bool horizontal = passIndex < 0.5;
  vec4 c = texture(src, uv);
  float smallSum = 0.0;
  float smallWeight = 0.0;
  for (int i = -4; i <= 4; ++i) {
    float w = exp(-float(i * i) / 8.0);
    vec4 s = texture(src, uv + dir * float(i));
    smallSum += w * (horizontal ? s.r : s.g);
    smallWeight += w;
  }
  float wideSum = 0.0;
  float wideWeight = 0.0;
  for (int i = -7; i <= 7; ++i) {
    float w = exp(-float(i * i) / 32.0);
    vec4 s = texture(src, uv + dir * float(i) * 3.0);
    wideSum += w * (horizontal ? s.r : s.b);
    wideWeight += w;
  }
  fragColor = vec4(c.r, smallSum / smallWeight, wideSum / wideWeight, c.a);
}
