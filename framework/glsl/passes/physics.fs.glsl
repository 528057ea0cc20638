#version 410 core
// Body physics, second draw: the whole step in one pass with two outputs.
// physOut -> physics pair: (body velocity in uv/s, inertial displacement in uv)
// springOut -> spring pair: (spring velocity, mask small blur, mask luma)
// flowTex holds each texel's signal gradient and temporal derivative, nbrTex its old
// velocity and mask small blur (flow_terms); both are one texel larger than the grid on
// every side. Taps at texel centres are fetched unfiltered.
layout(location = 0) out vec4 physOut;
layout(location = 1) out vec4 springOut;
uniform sampler2D fieldTex;
uniform sampler2D physTex;
uniform sampler2D physVTex;
uniform sampler2D flowTex;
uniform sampler2D nbrTex;
uniform float dt;
uniform float warm;
uniform float inertia;

const float kStiffness = 101.0;                       // about 1.6 Hz
const float kDamping = 2.0 * 0.35 * sqrt(kStiffness);  // damping ratio 0.35

void main() {
  ivec2 texel = ivec2(gl_FragCoord.xy);
  vec4 F = texelFetch(fieldTex, texel, 0);
  vec4 P = texelFetch(physTex, texel, 0);
  vec4 V = texelFetch(physVTex, texel, 0);

  // Lucas-Kanade over a 5 x 5 window with taps 1.5 texels apart; the filtered terms at a
  // tap are the terms of the filtered signal there.
  vec2 flowTexel = 1.0 / vec2(textureSize(flowTex, 0));
  vec2 centre = gl_FragCoord.xy + 1.0;
  float sxx = 0.0, sxy = 0.0, syy = 0.0, sxt = 0.0, syt = 0.0;
  for (int j = -2; j <= 2; ++j) {
    for (int i = -2; i <= 2; ++i) {
      vec3 terms = texture(flowTex, (centre + vec2(i, j) * 1.5) * flowTexel).xyz;
      vec2 g = terms.xy;
      float t = terms.z;
      float w = exp(-float(i * i + j * j) * 0.25);
      sxx += g.x * g.x * w;
      sxy += g.x * g.y * w;
      syy += g.y * g.y * w;
      sxt += g.x * t * w;
      syt += g.y * t * w;
    }
  }
  float tr = sxx + syy;
  float lambda = 0.02 * tr + 0.001;
  float det = (sxx + lambda) * (syy + lambda) - sxy * sxy;
  vec2 vn = -vec2((syy + lambda) * sxt - sxy * syt, (sxx + lambda) * syt - sxy * sxt) / max(det, 1e-6);
  vn = clamp(vn, -4.0, 4.0);
  // Below 0.03 uv/s is noise; up to 0.09 it is weakened.
  vn *= smoothstep(0.03, 0.09, length(vn));
  float confidence = smoothstep(20.0, 200.0, tr) * warm;

  // Neighbours inside the body count more, so limbs move as one piece.
  vec2 nbrSum = vec2(0.0);
  float weightSum = 0.0;
  for (int k = 0; k < 8; ++k) {
    float a = 6.2831853 * float(k) / 8.0;
    vec3 n = texture(nbrTex, (centre + vec2(cos(a), sin(a)) * 2.5) * flowTexel).xyz;
    float m = 0.3 + n.z;
    nbrSum += n.xy * m;
    weightSum += m;
  }
  vec2 nbr = nbrSum / weightSum;

  float inside = smoothstep(0.3, 0.7, F.g);
  float keep = exp(-dt * mix(4.0, 1.5, inside));
  vec2 vel = mix(mix(nbr, P.rg, 0.35) * keep, vn, 0.6 * confidence) * warm;

  vec2 accel = clamp((vel - P.rg) / dt, -6.0, 6.0);
  // Semi-implicit Euler: new spring velocity first, then the displacement.
  vec2 sv = V.rg + (-kStiffness * P.ba - kDamping * V.rg - 3.0 * inertia * accel) * dt;
  vec2 D = clamp(P.ba + sv * dt, -0.08, 0.08);

  physOut = vec4(vel, D * warm);
  springOut = vec4(sv * warm, F.g, F.a);
}
