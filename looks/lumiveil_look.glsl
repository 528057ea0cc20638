// Lumiveil: the performer as a glowing body of palette light, with rising trails, bloom and a
// starry sky. The costly shading runs at half size in fxState; main only reads that memory.
// No generic inertia here: the trails are the look's own memory of motion.

// ---- ORVE helpers

#define SETUP vec2 uv = i_uv / maxUV; vec2 P = toP(uv); vec2 tx = 1.0 / resolution; vec4 s4 = srcPM(uv); float a = s4.a; vec3 s = fxStraight(s4); float L = luma(s);

vec3 S(vec2 p) { return srcRGB(p); }
float LU(vec2 p) { return luma(srcRGB(p)); }
float tick(float r) { return floor(time * r); }
float grain(float amt) { return (hash21(gl_FragCoord.xy + fract(time * 13.7) * 97.0) - 0.5) * amt; }

vec3 rgb2hsv(vec3 c) {
  vec4 K = vec4(0.0, -1.0 / 3.0, 2.0 / 3.0, -1.0);
  vec4 p = mix(vec4(c.bg, K.wz), vec4(c.gb, K.xy), step(c.b, c.g));
  vec4 q = mix(vec4(p.xyw, c.r), vec4(c.r, p.yzx), step(p.x, c.r));
  float d = q.x - min(q.w, q.y);
  return vec3(abs(q.z + (q.w - q.y) / (6.0 * d + 1e-10)), d / (q.x + 1e-10), q.x);
}
vec3 hsv2rgb(vec3 c) {
  vec3 p = abs(fract(c.x + vec3(0.0, 2.0 / 3.0, 1.0 / 3.0)) * 6.0 - 3.0);
  return c.z * mix(vec3(1.0), clamp(p - 1.0, 0.0, 1.0), c.y);
}
vec3 hueRGB(float h, float sat) { return hsv2rgb(vec3(fract(h), sat, 1.0)); }
float contrastF(float v, float c) { return clamp((v - 0.5) * (1.0 + 2.0 * c) + 0.5, 0.0, 1.0); }

// Sobel on the input's luma, rad output pixels apart; the centre is not read.
float edgeMag(vec2 uv, float rad) {
  vec2 o = rad / resolution;
  float tl = LU(uv + vec2(-o.x, o.y)), tc = LU(uv + vec2(0.0, o.y)), tr = LU(uv + o);
  float ml = LU(uv - vec2(o.x, 0.0)), mr = LU(uv + vec2(o.x, 0.0));
  float bl = LU(uv - o), bc = LU(uv - vec2(0.0, o.y)), br = LU(uv + vec2(o.x, -o.y));
  float gx = (tr + 2.0 * mr + br) - (tl + 2.0 * ml + bl);
  float gy = (tl + 2.0 * tc + tr) - (bl + 2.0 * bc + br);
  return length(vec2(gx, gy));
}

// Two rings of eight taps, rad and rad/2 pixels out; weights 2 + 8 * (1 + 1.5) = 22.
vec3 blurR(vec2 uv, float rad) {
  vec3 sum = 2.0 * S(uv);
  for (int i = 0; i < 8; i++) {
    float an = float(i) * 0.785398 + 0.39;
    vec2 d = vec2(cos(an), sin(an)) / resolution;
    sum += S(uv + d * rad) + 1.5 * S(uv + d * rad * 0.5);
  }
  return sum / 22.0;
}

// Nearest and second nearest feature distance over the 3x3 cells around q.
vec2 vor(vec2 q) {
  vec2 cell = floor(q);
  float d1 = 9.0, d2 = 9.0;
  for (int y = -1; y <= 1; y++) {
    for (int x = -1; x <= 1; x++) {
      vec2 c = cell + vec2(x, y);
      float d = length(q - (c + hash22(c)));
      if (d < d1) {
        d2 = d1;
        d1 = d;
      } else if (d < d2) {
        d2 = d;
      }
    }
  }
  return vec2(d1, d2);
}

vec4 finish(vec3 col, float alpha, vec2 uv) {
  vec4 o = srcPM(uv);
  vec3 c = mix(fxStraight(o), clamp(vol3D(clamp(col, 0.0, 1.0), uv, Volume_3D), 0.0, 1.0), Mix);
  float aa = mix(o.a, clamp(alpha, 0.0, 1.0), Mix);
  return safePM(vec4(c * aa, aa));
}

// ---- palettes: shadow, main and rim colour; any index past the table takes the last row

vec3 pA(int p) {
  if (p == 0) return vec3(0.05, 0.15, 0.9);
  if (p == 1) return vec3(0.15, 0.2, 1.0);
  if (p == 2) return vec3(0.35, 0.1, 0.9);
  if (p == 3) return vec3(0.15, 0.15, 0.9);
  return vec3(0.9, 0.2, 0.6);
}
vec3 pB(int p) {
  if (p == 0) return vec3(0.2, 1.0, 0.45);
  if (p == 1) return vec3(1.0, 0.92, 0.1);
  if (p == 2) return vec3(1.0, 0.25, 0.15);
  if (p == 3) return vec3(1.0, 0.2, 0.75);
  return vec3(0.1, 0.95, 1.0);
}
vec3 pC(int p) {
  if (p == 0) return vec3(0.6, 1.0, 0.9);
  if (p == 1) return vec3(1.0, 0.1, 0.75);
  if (p == 2) return vec3(0.65, 0.3, 1.0);
  if (p == 3) return vec3(0.3, 0.8, 1.0);
  return vec3(1.0, 1.0, 0.6);
}

// ---- light body, shaded at memory resolution

vec4 lightBody(vec2 uv, int p) {
  vec4 F = field(uv);
  float m = maskAt(uv);
  vec3 c = srcRGB(uv);
  float l = luma(c);
  // The wide blur rises towards the inside of the silhouette: a pseudo depth.
  float inner = smoothstep(0.2, 0.95, F.b);
  float dep = mix(l, inner, Depth * 0.6);
  float e = edgeMag(uv, 1.5) * Detail;
  vec3 col = mix(pA(p), pB(p), smoothstep(0.15, 0.6, dep));
  float rimZ = smoothstep(0.55, 0.15, F.b) * m;
  col = mix(col, pC(p), 0.75 * rimZ);
  col = col * (0.25 + l) + e * 0.9 * mix(pB(p), pC(p), 0.5);
  col += vec3(pow(l, 6.0) * 0.25);
  // One memory texel in ten sparkles, redrawn 24 times a second.
  float spk = step(0.9, hash21(floor(gl_FragCoord.xy) + floor(time * 24.0))) * l * 0.35;
  col += mix(pB(p), vec3(1.0), 0.5) * spk;
  return outPM(clamp(col, 0.0, 1.0), m);
}

vec4 fxState(vec2 uv) {
  int p = int(floor(Palette + 0.5));
  if (Cycle > 0.0) p = int(mod(floor(beatClock * Cycle * 2.0), 5.0));
  // Read from just below, so old light rises 0.0015 of the frame height per frame.
  vec4 prev = stateAt(uv - vec2(0.0, 0.0015));
  vec4 cur = lightBody(uv, p);
  float k = exp(-stateDt / max(Trail * 0.5, 0.01));
  return max(cur, prev * k);
}

// ---- composition at render resolution

void main() {
  SETUP
  float px = PX();
  vec4 body = stateAt(uv);
  vec4 bloom = vec4(0.0);
  for (int i = 0; i < 12; i++) {
    float an = float(i) * 0.5236;
    float r = (i % 2 == 0) ? 0.012 : 0.03;
    bloom += stateAt(uv + vec2(cos(an) * r / ASPECT(), sin(an) * r));
  }
  bloom /= 12.0;
  vec3 col = body.rgb + bloom.rgb * Glow;
  float al = clamp(body.a + bloom.a * Glow * 0.8, 0.0, 1.0);
  // Stars in cells of 2x2 render pixels, hidden behind the body by its coverage.
  vec3 h = hash32(floor(P / (2.0 * px)));
  float star = step(0.9975 - Stars * 0.002, h.x) * (0.4 + 0.6 * h.y) * (0.7 + 0.3 * sin(time * 3.0 + h.z * 20.0));
  vec3 bgc = vec3(0.01, 0.01, 0.02) + vec3(0.9, 0.95, 1.0) * star;
  col += bgc * (1.0 - al) * Bg;
  al = max(al, Bg);
  fragColor = finish(clamp(col / max(al, 0.001), 0.0, 1.0), al, uv);
}
