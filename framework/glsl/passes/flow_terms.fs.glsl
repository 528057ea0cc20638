#version 410 core
// Body physics, first draw: for every field texel the tracking signal's spatial gradient
// (signal per uv) and temporal derivative (signal per second), so the solve reads one texel
// per window tap. The target has one extra texel on every side holding the terms of the
// clamped edge (no gradient across it): filtered reads of these terms then equal the terms
// of filtered reads of the field, right up to the border.
in vec2 uv;
out vec4 fragColor;
uniform sampler2D fieldTex;
uniform sampler2D physVTex;
uniform vec2 fieldTexel;
uniform float dt;

float sig(ivec2 t) {
  vec4 f = texelFetch(fieldTex, t, 0);
  return 0.75 * f.g + 0.25 * f.a;
}

void main() {
  ivec2 last = textureSize(fieldTex, 0) - 1;
  ivec2 t = ivec2(gl_FragCoord.xy) - 1;
  ivec2 c = clamp(t, ivec2(0), last);
  float gx = (sig(ivec2(min(t.x + 1, last.x), c.y)) - sig(ivec2(max(t.x - 1, 0), c.y))) / (2.0 * fieldTexel.x);
  float gy = (sig(ivec2(c.x, min(t.y + 1, last.y))) - sig(ivec2(c.x, max(t.y - 1, 0)))) / (2.0 * fieldTexel.y);
  vec4 s = texelFetch(physVTex, c, 0);
  float dsig = (sig(c) - (0.75 * s.b + 0.25 * s.a)) / dt;
  fragColor = vec4(gx, gy, dsig, 0.0);
}
