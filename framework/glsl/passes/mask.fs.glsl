#version 410 core
// Reduces the input to performer coverage (r) and luma of the premultiplied input (a) on
// the field grid, averaging four taps a quarter field texel around the texel centre.
// maskMode: 0 input alpha, 1 luma key, 2 full frame.
uniform sampler2D inputTexture;
uniform vec2 maxUV;
uniform vec2 fieldTexel;
uniform float maskMode;
uniform float lumaKey;
in vec2 uv;
out vec4 fragColor;

void main() {
  vec2 o = fieldTexel * 0.25;
  int mode = int(maskMode + 0.5);
  const vec3 lumaWeights = vec3(0.299, 0.587, 0.114);
  vec2 taps[4] = vec2[4](vec2(-o.x, -o.y), vec2(o.x, -o.y), vec2(-o.x, o.y), vec2(o.x, o.y));
  float m = 0.0;
  float l = 0.0;
  // The picture's last texel centre: a larger texture's padding never blends in.
  vec2 last = maxUV - 0.5 / vec2(textureSize(inputTexture, 0));
  for (int i = 0; i < 4; ++i) {
    vec4 c = texture(inputTexture, clamp((uv + taps[i]) * maxUV, vec2(0.0), last));
    vec3 straight = c.a > 1e-4 ? c.rgb / c.a : vec3(0.0);
    float y = dot(straight, lumaWeights);
    float coverage = 1.0;
    if (mode == 0) {
      coverage = c.a;
    } else if (mode == 1) {
      coverage = c.a >= 1e-4 ? smoothstep(lumaKey - 0.04, lumaKey + 0.04, y) : 0.0;
    }
    m += coverage;
    l += y * c.a;
  }
  fragColor = vec4(m / 4.0, 0.0, 0.0, l / 4.0);
}
