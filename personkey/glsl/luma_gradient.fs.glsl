#version 410 core
// A level of the luma pyramid as the motion's steps read it: (luma, its x and y gradients
// by central differences, in luma per texel).
in vec2 uv;
out vec4 fragColor;
uniform sampler2D luma;
uniform vec2 texel;

void main() {
  vec2 dx = vec2(texel.x, 0.0), dy = vec2(0.0, texel.y);
  float gx = 0.5 * (texture(luma, uv + dx).r - texture(luma, uv - dx).r);
  float gy = 0.5 * (texture(luma, uv + dy).r - texture(luma, uv - dy).r);
  fragColor = vec4(texture(luma, uv).r, gx, gy, 1.0);
}
