#version 410 core
// Motion field: a diffusing, fading history of luma change on the field grid.
// r history, g raw motion of this frame, b luma (next frame's comparison value), a 1.
in vec2 uv;
out vec4 fragColor;
uniform sampler2D inputTexture;
uniform sampler2D prevTex;
uniform vec2 maxUV;
uniform vec2 fieldTexel;
uniform float sens;
uniform float decay;
uniform float warm;

float lumaAt(vec2 q) {
  // Premultiplied colour on purpose: a fading edge counts as a luma change.
  vec3 c = texture(inputTexture, clamp(q, 0.0, 1.0) * maxUV).rgb;
  return dot(c, vec3(0.299, 0.587, 0.114));
}

void main() {
  vec2 o = fieldTexel * 0.25;
  float lc = 0.25 * (lumaAt(uv + vec2(-o.x, -o.y)) + lumaAt(uv + vec2(o.x, -o.y)) +
                     lumaAt(uv + vec2(-o.x, o.y)) + lumaAt(uv + vec2(o.x, o.y)));
  vec4 p = texture(prevTex, uv);
  float thr = mix(0.14, 0.012, sens);
  float raw = smoothstep(thr, thr * 2.5 + 0.02, abs(lc - p.b)) * warm;
  float nb = 0.25 * (texture(prevTex, uv + vec2(fieldTexel.x, 0.0)).r +
                     texture(prevTex, uv - vec2(fieldTexel.x, 0.0)).r +
                     texture(prevTex, uv + vec2(0.0, fieldTexel.y)).r +
                     texture(prevTex, uv - vec2(0.0, fieldTexel.y)).r);
  // Half the history spreads to the neighbours' mean each frame, then all of it fades.
  float hist = max(raw, mix(p.r, nb, 0.5) * decay);
  fragColor = vec4(hist, raw, lc, 1.0);
}
