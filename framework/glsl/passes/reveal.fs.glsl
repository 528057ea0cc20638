#version 410 core
// Motion reveal: a per-pixel fading trail of change between consecutive stabilised input
// frames, at the stabilised input's size. r trail, g raw motion of this frame, b 0, a 1.
in vec2 uv;
out vec4 fragColor;
uniform sampler2D curTex;
uniform sampler2D prevTex;
uniform sampler2D histTex;
uniform vec2 texel;
uniform float thr;
uniform float decay;
uniform float warm;
uniform int ditherSeed;

// Uniform in [0, 1) from the pixel and the frame; integer maths, so a CPU copy matches.
float ditherAt(uvec2 pixel, uint seed) {
  uint h = pixel.x * 1973u + pixel.y * 9277u + seed * 26699u;
  h = (h ^ (h >> 16)) * 0x7feb352du;
  h = (h ^ (h >> 15)) * 0x846ca68bu;
  h ^= h >> 16;
  return float(h >> 8) / 16777216.0;
}

float luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }

float rawAt(vec2 q) {
  vec4 c = texture(curTex, q);
  vec4 p = texture(prevTex, q);
  float change = max(abs(luma(c.rgb) - luma(p.rgb)), 0.8 * abs(c.a - p.a));
  return change >= thr ? 1.0 : 0.0;
}

void main() {
  float n = 0.0;
  for (int j = -1; j <= 1; ++j)
    for (int i = -1; i <= 1; ++i) n += rawAt(uv + vec2(i, j) * texel);
  // Three changed pixels of nine start to count, five or more count fully.
  float raw = smoothstep(2.5, 5.0, n) * warm;
  float hb = 0.5 * texture(histTex, uv).r +
             0.125 * (texture(histTex, uv + vec2(2.0 * texel.x, 0.0)).r +
                      texture(histTex, uv - vec2(2.0 * texel.x, 0.0)).r +
                      texture(histTex, uv + vec2(0.0, 2.0 * texel.y)).r +
                      texture(histTex, uv - vec2(0.0, 2.0 * texel.y)).r);
  // The trail is stored in 8 bits. Rounding to nearest would hold any level below
  // 0.5 / (255 * (1 - decay)) forever; rounding down fades it faster the higher the frame
  // rate. Dithered rounding keeps the exact decay on average, and 0 stays 0.
  float dither = ditherAt(uvec2(gl_FragCoord.xy), uint(ditherSeed));
  float trail = floor(hb * decay * 255.0 + dither) / 255.0;
  fragColor = vec4(max(raw, trail), raw, 0.0, 1.0);
}
