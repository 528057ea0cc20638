#version 410 core
// Test reference: the body physics program as it was before the step became one flow-terms
// draw and one two-output solve. One full step per draw; `stage` picks which half is written.
// stage 0 -> spring pair: (spring velocity, mask small blur, mask luma)
// stage 1 -> physics pair: (body velocity in uv/s, inertial displacement in uv)
in vec2 uv;
out vec4 fragColor;
uniform sampler2D fieldTex;
uniform sampler2D physTex;
uniform sampler2D physVTex;
uniform vec2 fieldTexel;
uniform float dt;
uniform float warm;
uniform float inertia;
uniform float stage;

const float kStiffness = 101.0;                       // about 1.6 Hz
const float kDamping = 2.0 * 0.35 * sqrt(kStiffness);  // damping ratio 0.35

float sig(vec2 q) {
  vec4 f = texture(fieldTex, q);
  return 0.75 * f.g + 0.25 * f.a;
}

float prevSig(vec2 q) {
  vec4 s = texture(physVTex, q);
  return 0.75 * s.b + 0.25 * s.a;
}

void main() {
  vec2 e = fieldTexel;
  vec4 F = texture(fieldTex, uv);
  vec4 P = texture(physTex, uv);
  vec4 V = texture(physVTex, uv);

  // Lucas-Kanade over a 5 x 5 window with taps 1.5 texels apart.
  float sxx = 0.0, sxy = 0.0, syy = 0.0, sxt = 0.0, syt = 0.0;
  for (int j = -2; j <= 2; ++j) {
    for (int i = -2; i <= 2; ++i) {
      vec2 q = uv + vec2(i, j) * e * 1.5;
      vec2 g = vec2((sig(q + vec2(e.x, 0.0)) - sig(q - vec2(e.x, 0.0))) / (2.0 * e.x),
                    (sig(q + vec2(0.0, e.y)) - sig(q - vec2(0.0, e.y))) / (2.0 * e.y));
      float t = (sig(q) - prevSig(q)) / dt;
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
    vec2 q = uv + vec2(cos(a), sin(a)) * e * 2.5;
    float m = 0.3 + texture(fieldTex, q).g;
    nbrSum += texture(physTex, q).rg * m;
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

  if (stage < 0.5) {
    fragColor = vec4(sv * warm, F.g, F.a);
  } else {
    fragColor = vec4(vel, D * warm);
  }
}
