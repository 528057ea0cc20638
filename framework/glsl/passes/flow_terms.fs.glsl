#version 410 core
// Body physics, first draw: for every field texel the tracking signal's spatial gradient
// (signal per uv) and temporal derivative (signal per second), so the solve reads one texel
// per window tap; and the texel's old velocity with its mask small blur, so each neighbour
// of the solve is one read. Both targets have one extra texel on every side holding the
// values of the clamped edge (no gradient across it): filtered reads of them then equal
// the values from filtered reads of the field and the physics pair, right up to the border.
layout(location = 0) out vec4 termsOut;
layout(location = 1) out vec4 neighbourOut;
uniform sampler2D fieldTex;
uniform sampler2D physTex;
uniform sampler2D physVTex;
uniform vec2 fieldTexel;
uniform float dt;

float sig(vec4 f) { return 0.75 * f.g + 0.25 * f.a; }
float sig(ivec2 t) { return sig(texelFetch(fieldTex, t, 0)); }

void main() {
  ivec2 last = textureSize(fieldTex, 0) - 1;
  ivec2 t = ivec2(gl_FragCoord.xy) - 1;
  ivec2 c = clamp(t, ivec2(0), last);
  vec4 f = texelFetch(fieldTex, c, 0);
  float gx = (sig(ivec2(min(t.x + 1, last.x), c.y)) - sig(ivec2(max(t.x - 1, 0), c.y))) / (2.0 * fieldTexel.x);
  float gy = (sig(ivec2(c.x, min(t.y + 1, last.y))) - sig(ivec2(c.x, max(t.y - 1, 0)))) / (2.0 * fieldTexel.y);
  vec4 s = texelFetch(physVTex, c, 0);
  float dsig = (sig(f) - (0.75 * s.b + 0.25 * s.a)) / dt;
  termsOut = vec4(gx, gy, dsig, 0.0);
  neighbourOut = vec4(texelFetch(physTex, c, 0).rg, f.g, 0.0);
}
