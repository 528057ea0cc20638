#version 410 core
// Calms the input's alpha over time; colour comes from the current frame unless the
// current pixel is nearly transparent. Spans the whole allocated texture, but its reads stop
// at the picture's last texel centre: a smaller pair's texel at the picture's edge would
// otherwise blend in the padding, and every later read of the pair with it.
uniform sampler2D inputTexture;
uniform vec2 maxUV;
uniform sampler2D prevTex;
uniform float amin;
uniform float warm;
in vec2 uv;
out vec4 fragColor;

void main() {
  vec4 c = texture(inputTexture, min(uv, maxUV - 0.5 / vec2(textureSize(inputTexture, 0))));
  vec4 p = texture(prevTex, uv);
  // Large alpha changes are taken at once.
  float k = clamp(amin + smoothstep(0.1, 0.45, abs(c.a - p.a)), 0.0, 1.0);
  float a = warm > 0.5 ? mix(p.a, c.a, k) : c.a;
  vec3 straight = c.a > 0.02 ? c.rgb / c.a : (p.a > 0.001 ? p.rgb / p.a : vec3(0.0));
  fragColor = vec4(straight * a, a);
}
