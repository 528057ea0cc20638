// VyrFX common
// Shared vocabulary of every effect program. Colours are premultiplied; p and uv run 0..1 over
// the visible picture; P space is uv with x scaled by the aspect ratio.

uniform vec2 maxUV;
uniform sampler2D maskField;
uniform vec2 fieldTexel;
uniform float beatClock;
uniform sampler2D motionField;
uniform sampler2D physField;
uniform sampler2D stateTex;
uniform vec2 stateTexel;
uniform float stateDt;
uniform int stateIter;
uniform sampler2D echoTex0;
uniform sampler2D echoTex1;
uniform sampler2D echoTex2;
uniform sampler2D echoTex3;
uniform vec4 echoAge;
uniform int echoCount;
uniform sampler2D preTex;
uniform vec2 preTexel;

#define PI 3.14159265359
#define TAU 6.28318530718

// ---- accessors: every read clamps to the picture, so reads beyond it repeat the border

vec4 field(vec2 p) { return texture(maskField, clamp(p, 0.0, 1.0)); }
vec4 motionAt(vec2 p) { return texture(motionField, clamp(p, 0.0, 1.0)); }
vec2 bodyVel(vec2 p) { return texture(physField, clamp(p, 0.0, 1.0)).rg; }
vec2 inertiaD(vec2 p) { return texture(physField, clamp(p, 0.0, 1.0)).ba; }
vec4 stateAt(vec2 p) { return texture(stateTex, clamp(p, 0.0, 1.0)); }
vec4 preAt(vec2 p) { return texture(preTex, clamp(p, 0.0, 1.0)); }

// The texel under p without filtering. Clamped while still float: converting an
// out-of-range float to int is undefined.
vec4 fxCell(sampler2D tex, vec2 p) {
  vec2 s = vec2(textureSize(tex, 0));
  return texelFetch(tex, ivec2(clamp(p * s, vec2(0.0), s - 1.0)), 0);
}
vec4 stateCell(vec2 p) { return fxCell(stateTex, p); }
vec4 preCell(vec2 p) { return fxCell(preTex, p); }

vec4 echoAt(int i, vec2 p) {
  vec2 q = clamp(p, 0.0, 1.0);
  if (i == 0) return texture(echoTex0, q);
  if (i == 1) return texture(echoTex1, q);
  if (i == 2) return texture(echoTex2, q);
  return texture(echoTex3, q);
}

// ---- input

// Straight colour of a premultiplied value; black where coverage is too small to divide by.
vec3 fxStraight(vec4 pm) { return pm.a > 1e-4 ? pm.rgb / pm.a : vec3(0.0); }

// Reads stop at the picture's last texel centre: a larger texture's padding never blends in.
vec4 srcPM(vec2 p) {
  vec2 last = maxUV - 0.5 / vec2(textureSize(inputTexture, 0));
  return texture(inputTexture, clamp(p * maxUV, vec2(0.0), last));
}
vec3 srcRGB(vec2 p) { return fxStraight(srcPM(p)); }

float luma(vec3 c);

float maskAt(vec2 p) {
  vec4 c = srcPM(p);
  if (Scope < 0.5) return 1.0;
  float m = floor(Mask_Source + 0.5);
  // A transparent texel never counts as the person, however bright its colour.
  if (m == 1.0) return smoothstep(Luma_Key - 0.04, Luma_Key + 0.04, luma(fxStraight(c))) * step(1e-4, c.a);
  if (m == 2.0) return 1.0;
  return c.a;
}

// ---- coordinates

float ASPECT() { return resolution.x / max(resolution.y, 1.0); }
float PX() { return 1.0 / max(resolution.y, 1.0); }
vec2 toP(vec2 uv) { return vec2(uv.x * ASPECT(), uv.y); }
vec2 toUV(vec2 P) { return vec2(P.x / ASPECT(), P.y); }
mat2 rot2(float a) {
  float c = cos(a), s = sin(a);
  return mat2(c, s, -s, c);
}

// ---- hashes: no sine, so they stay stable at large inputs and across drivers

float hash11(float p) {
  p = fract(p * 0.1031);
  p *= p + 33.33;
  p *= p + p;
  return fract(p);
}
float hash21(vec2 p) {
  vec3 p3 = fract(p.xyx * 0.1031);
  p3 += dot(p3, p3.yzx + 33.33);
  return fract((p3.x + p3.y) * p3.z);
}
vec2 hash22(vec2 p) {
  vec3 p3 = fract(p.xyx * vec3(0.1031, 0.1030, 0.0973));
  p3 += dot(p3, p3.yzx + 33.33);
  return fract((p3.xx + p3.yz) * p3.zy);
}
vec3 hash32(vec2 p) {
  vec3 p3 = fract(p.xyx * vec3(0.1031, 0.1030, 0.0973));
  p3 += dot(p3, p3.yxz + 33.33);
  return fract((p3.xxy + p3.yzz) * p3.zyx);
}

// ---- noise

float vnoise(vec2 p) {
  vec2 i = floor(p), f = fract(p);
  vec2 u = f * f * (3.0 - 2.0 * f);
  return mix(mix(hash21(i), hash21(i + vec2(1.0, 0.0)), u.x),
             mix(hash21(i + vec2(0.0, 1.0)), hash21(i + vec2(1.0, 1.0)), u.x), u.y);
}

vec3 _m289(vec3 x) { return x - floor(x * (1.0 / 289.0)) * 289.0; }
vec4 _m289(vec4 x) { return x - floor(x * (1.0 / 289.0)) * 289.0; }
vec4 _perm(vec4 x) { return _m289((x * 34.0 + 1.0) * x); }
vec4 _tis(vec4 r) { return 1.79284291400159 - 0.85373472095314 * r; }

float snoise(vec3 v) {
  vec3 i = floor(v + dot(v, vec3(1.0 / 3.0)));
  vec3 x0 = v - i + dot(i, vec3(1.0 / 6.0));
  vec3 g = step(x0.yzx, x0);
  vec3 l = 1.0 - g;
  vec3 i1 = min(g, l.zxy);
  vec3 i2 = max(g, l.zxy);
  vec3 x1 = x0 - i1 + 1.0 / 6.0;
  vec3 x2 = x0 - i2 + 1.0 / 3.0;
  vec3 x3 = x0 - 0.5;
  i = _m289(i);
  vec4 p = _perm(_perm(_perm(i.z + vec4(0.0, i1.z, i2.z, 1.0)) + i.y + vec4(0.0, i1.y, i2.y, 1.0))
                 + i.x + vec4(0.0, i1.x, i2.x, 1.0));
  float n = 0.142857142857;
  vec3 ns = vec3(2.0 * n, 0.5 * n - 1.0, n);
  vec4 j = p - 49.0 * floor(p * ns.z * ns.z);
  vec4 xa = floor(j * ns.z);
  vec4 ya = floor(j - 7.0 * xa);
  vec4 x = xa * ns.x + ns.y;
  vec4 y = ya * ns.x + ns.y;
  vec4 h = 1.0 - abs(x) - abs(y);
  vec4 b0 = vec4(x.xy, y.xy);
  vec4 b1 = vec4(x.zw, y.zw);
  vec4 s0 = floor(b0) * 2.0 + 1.0;
  vec4 s1 = floor(b1) * 2.0 + 1.0;
  vec4 sh = -step(h, vec4(0.0));
  vec4 a0 = b0.xzyw + s0.xzyw * sh.xxyy;
  vec4 a1 = b1.xzyw + s1.xzyw * sh.zzww;
  vec3 g0 = vec3(a0.xy, h.x);
  vec3 g1 = vec3(a0.zw, h.y);
  vec3 g2 = vec3(a1.xy, h.z);
  vec3 g3 = vec3(a1.zw, h.w);
  vec4 norm = _tis(vec4(dot(g0, g0), dot(g1, g1), dot(g2, g2), dot(g3, g3)));
  g0 *= norm.x;
  g1 *= norm.y;
  g2 *= norm.z;
  g3 *= norm.w;
  vec4 m = max(0.6 - vec4(dot(x0, x0), dot(x1, x1), dot(x2, x2), dot(x3, x3)), 0.0);
  m = m * m;
  return 42.0 * dot(m * m, vec4(dot(g0, x0), dot(g1, x1), dot(g2, x2), dot(g3, x3)));
}

float fbm2(vec2 p) {
  float s = 0.0, a = 0.5;
  for (int k = 0; k < 5; k++) {
    s += a * vnoise(p);
    p = (rot2(0.5) * p) * 2.03 + vec2(11.7, 11.7);
    a *= 0.5;
  }
  return s / 0.96875;  // sum of the five amplitudes
}

float fbm3(vec3 p) {
  float s = 0.0, a = 0.5;
  for (int k = 0; k < 4; k++) {
    s += a * snoise(p);
    p = p * 2.02 + vec3(5.1, 1.7, 9.3);
    a *= 0.5;
  }
  return 0.5 + 0.5 * s / 0.9375;
}

// ---- colour and composition

float luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }

vec3 grad4(float t, vec3 a, vec3 b, vec3 c, vec3 d) {
  float s = clamp(t, 0.0, 1.0) * 3.0;
  if (s < 1.0) return mix(a, b, s);
  if (s < 2.0) return mix(b, c, s - 1.0);
  return mix(c, d, s - 2.0);
}

vec3 hex(int h) { return vec3((h >> 16) & 255, (h >> 8) & 255, h & 255) / 255.0; }

vec4 outPM(vec3 c, float a) {
  float k = clamp(a, 0.0, 1.0);
  return vec4(clamp(c, 0.0, 1.0) * k, k);
}

// Exponent bits all set means NaN or infinity; a bit test survives drivers that fold isnan away.
bool fxNotFinite(vec4 c) {
  uvec4 e = floatBitsToUint(c) & 0x7F800000u;
  return any(equal(e, uvec4(0x7F800000u)));
}

vec4 safePM(vec4 c) {
  if (fxNotFinite(c)) return vec4(0.0);
  vec4 k = clamp(c, 0.0, 1.0);
  return vec4(min(k.rgb, vec3(k.a)), k.a);
}

vec4 over(vec4 top, vec4 under) { return top + under * (1.0 - top.a); }

// Premultiplied hud over a straight colour with coverage; keeps soft edges right over transparency.
void hudOver(inout vec3 col, inout float alpha, vec4 hud) {
  float na = hud.a + alpha * (1.0 - hud.a);
  if (na > 1e-4) col = (hud.rgb + col * alpha * (1.0 - hud.a)) / na;
  alpha = na;
}

// ---- mask field and physics

vec2 fieldGrad(vec2 p, int ch) {
  vec2 e = fieldTexel * 1.5;
  float gx = field(p + vec2(e.x, 0.0))[ch] - field(p - vec2(e.x, 0.0))[ch];
  float gy = field(p + vec2(0.0, e.y))[ch] - field(p - vec2(0.0, e.y))[ch];
  return vec2(gx / (2.0 * e.x), gy / (2.0 * e.y));
}

vec2 bodyVelP(vec2 p) {
  vec2 v = bodyVel(p) * 1.6;
  return vec2(v.x * ASPECT(), v.y);
}

vec2 inertiaP(vec2 p) {
  vec2 d = inertiaD(p);
  return vec2(d.x * ASPECT(), d.y) * Inertia;
}

// ---- Studio 3D relief: the mask blurs as an inflated height field, input luma as fine relief

// Field at uv and its differences over +-2 texels (not divided by the distance): height gB,
// inner luma gL (inside the person only), sharp edge gM.
vec4 fxReliefField(vec2 uv, out vec2 gB, out vec2 gL, out vec2 gM) {
  vec4 F = field(uv);
  vec2 dx = vec2(2.0 * fieldTexel.x, 0.0), dy = vec2(0.0, 2.0 * fieldTexel.y);
  vec4 ex = field(uv + dx) - field(uv - dx);
  vec4 ey = field(uv + dy) - field(uv - dy);
  gB = vec2(0.65 * ex.b + 0.35 * ex.g, 0.65 * ey.b + 0.35 * ey.g);
  gL = vec2(ex.a, ey.a) * step(0.2, F.r);
  gM = vec2(ex.r, ey.r);
  return F;
}

vec3 vol3D(vec3 col, vec2 uv, float amt) {
#ifdef FX_NO_VOLUME
  // Only in a program for frames whose every vol3D amount is off.
  return col;
#else
  if (amt <= 0.001) return col;
  vec2 gB, gL, gM;
  vec4 F = fxReliefField(uv, gB, gL, gM);
  vec3 N = normalize(vec3(-(7.0 * gB + 1.2 * gM + 1.8 * gL), 1.0));
  vec3 Ld = normalize(vec3(-0.45, 0.55, 0.7));
  vec3 Hv = normalize(Ld + vec3(0.0, 0.0, 1.0));
  // Flat reference terms, so a flat field keeps its colour.
  float flatD = 0.3 + Ld.z;
  float flatS = pow(Hv.z, 40.0);
  float dif = (0.3 + clamp(dot(N, Ld), 0.0, 1.0)) / flatD;
  float rim = pow(1.0 - clamp(N.z, 0.0, 1.0), 1.6);
  float spc = max(pow(clamp(dot(N, Hv), 0.0, 1.0), 40.0) - flatS, 0.0);
  float ao = 0.55 + 0.45 * smoothstep(0.0, 0.6, F.b);
  vec3 lit = col * dif * ao + (0.6 * col + 0.4) * rim * 0.7 + spc * 0.55;
  return mix(col, lit, amt * smoothstep(0.02, 0.25, F.r + 0.5 * F.g));
#endif
}

vec4 vol3DPM(vec4 pm, vec2 uv, float amt) {
  return vec4(vol3D(fxStraight(pm), uv, amt) * pm.a, pm.a);
}

vec4 rimTube3(vec2 uv, float width, vec3 c0, vec3 c1, vec3 hi, float gloss, float inset, float lumpy) {
  if (width <= 0.001) return vec4(0.0);
  float hw = 0.05 + 0.14 * width;
  float cb = 0.5 + 0.2 * inset;  // level of the wide blur; 0.5 lies on the outline
  float nz = (fbm2(7.0 * toP(uv) + vec2(0.0, 0.1 * time)) - 0.5) * lumpy * 1.2;
  float w = 1.0 - abs(field(uv).b - cb) / hw + nz;
  if (w <= 0.0) return vec4(0.0);
  vec2 e = 1.5 * fieldTexel;
  float wx = abs(field(uv + vec2(e.x, 0.0)).b - cb) - abs(field(uv - vec2(e.x, 0.0)).b - cb);
  float wy = abs(field(uv + vec2(0.0, e.y)).b - cb) - abs(field(uv - vec2(0.0, e.y)).b - cb);
  float prof = sqrt(clamp(w, 0.0, 1.0));
  vec3 N = normalize(vec3(vec2(wx, wy) / hw * 5.0 / max(prof, 0.2) + vec2(0.6 * nz), 1.0));
  vec3 Ld = normalize(vec3(-0.4, 0.6, 0.7));
  float df = max(dot(N, Ld), 0.0);
  float sp = pow(max(dot(reflect(-Ld, N), vec3(0.0, 0.0, 1.0)), 0.0), 20.0 + 60.0 * gloss);
  float fr = (1.0 - N.z) * (1.0 - N.z);
  vec3 col = mix(c0, c1, df) * (0.45 + 0.7 * df) + hi * sp * (0.4 + gloss) + c1 * fr * 0.35;
  float al = smoothstep(0.0, 0.15, w);
  return vec4(col * al, al);
}

vec4 make3DPM(vec4 fx, vec2 uv, float relief, float edge, float shadow) {
  vec2 gB, gL, gM;
  vec4 F = fxReliefField(uv, gB, gL, gM);
  vec3 N = normalize(vec3(-(7.5 * gB + 2.2 * gL) * relief, 1.0));
  vec3 c = fxStraight(fx);
  float cm = max(c.r, max(c.g, c.b));
  vec3 hueC = cm > 1e-3 ? c / cm : vec3(1.0);

  // The key light swings against the body's motion, so reflections slide as on a turning object.
  vec2 bv = bodyVel(uv) * 1.6;
  vec3 Lk = normalize(vec3(-0.45 - 0.5 * bv.x, 0.62 - 0.5 * bv.y, 0.62));
  vec3 Lr = normalize(vec3(0.75, 0.25, -0.35));
  vec3 Lf = normalize(vec3(0.5, -0.3, 0.8));
  vec3 Hk = normalize(Lk + vec3(0.0, 0.0, 1.0));
  float dk = max(dot(N, Lk), 0.0);
  float df = max(dot(N, Lf), 0.0);
  float wrapR = clamp((dot(N, Lr) + 0.55) / 1.55, 0.0, 1.0);
  float fres = pow(1.0 - max(N.z, 0.0), 2.5);
  float coat = pow(max(dot(N, Hk), 0.0), 110.0);
  float broad = pow(max(dot(N, Hk), 0.0), 14.0);
  float ao = mix(0.55, 1.0, smoothstep(0.45, 0.92, F.b));

  vec3 lit = c * (vec3(1.0, 0.96, 0.9) * dk + vec3(0.75, 0.85, 1.0) * 0.28 * df + 0.4) * ao
           + vec3(1.0, 0.97, 0.92) * (0.95 * coat + 0.18 * broad)
           + mix(vec3(0.65, 0.8, 1.0), hueC, 0.65) * fres * wrapR * 0.9;
  lit = 1.0 - exp(-1.7 * lit);  // tone map: no channel clips
  float g = luma(lit);
  lit = g + 1.18 * (lit - g);
  vec4 r = vec4(mix(c, lit, clamp(1.1 * relief, 0.0, 1.0)) * fx.a, fx.a);

  // Outline tube of the effect's own colour; where the effect is thin, the input's just inside.
  vec2 gr = fieldGrad(uv, 2);
  float gLen = length(gr);
  vec2 inw = gLen > 1e-3 ? 0.015 * gr / gLen : vec2(0.0);
  vec4 s4 = srcPM(uv + inw);
  vec3 tint = fx.a > 0.25 ? c : (s4.a > 1e-3 ? s4.rgb / s4.a : vec3(0.6));
  vec4 rim = rimTube3(uv, edge, 0.3 * tint, 1.15 * tint + 0.05, vec3(1.0), 0.9, 0.35, 0.55);
  vec4 res = over(rim, r);

  // Mask read up and to the left: the shadow falls down and to the right of the body.
  float sh = 0.55 * smoothstep(0.05, 0.55, field(uv + vec2(-0.02, 0.032)).b)
           + 0.35 * smoothstep(0.3, 0.6, field(uv + vec2(-0.004, 0.006)).b);
  float shA = clamp(sh * shadow, 0.0, 0.9) * (1.0 - res.a);
  return over(res, vec4(0.0, 0.0, 0.0, shA));
}
