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
  // Up to the picture's last texel centre: a larger texture's padding never blends in.
  vec2 last = maxUV - 0.5 / vec2(textureSize(inputTexture, 0));
  vec3 c = texture(inputTexture, clamp(q * maxUV, vec2(0.0), last)).rgb;
  return dot(c, vec3(0.299, 0.587, 0.114));
}

void main() {
  vec2 o = fieldTexel * 0.25;
  float lc = 0.25 * (lumaAt(uv + vec2(-o.x, -o.y)) + lumaAt(uv + vec2(o.x, -o.y)) +
                     lumaAt(uv + vec2(-o.x, o.y)) + lumaAt(uv + vec2(o.x, o.y)));
  // The history is read at texel centres: unfiltered, clamped to the edge as the sampler would.
  ivec2 t = ivec2(gl_FragCoord.xy);
  ivec2 last = textureSize(prevTex, 0) - 1;
  vec4 p = texelFetch(prevTex, t, 0);
  float thr = mix(0.14, 0.012, sens);
  float raw = smoothstep(thr, thr * 2.5 + 0.02, abs(lc - p.b)) * warm;
  float nb = 0.25 * (texelFetch(prevTex, ivec2(min(t.x + 1, last.x), t.y), 0).r +
                     texelFetch(prevTex, ivec2(max(t.x - 1, 0), t.y), 0).r +
                     texelFetch(prevTex, ivec2(t.x, min(t.y + 1, last.y)), 0).r +
                     texelFetch(prevTex, ivec2(t.x, max(t.y - 1, 0)), 0).r);
  // Half the history spreads to the neighbours' mean each frame, then all of it fades.
  float hist = max(raw, mix(p.r, nb, 0.5) * decay);
  fragColor = vec4(hist, raw, lc, 1.0);
}
