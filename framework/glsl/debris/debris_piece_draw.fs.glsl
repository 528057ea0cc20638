// One piece's drawing over the part of the output it can reach, into the layer targets:
// its colour (premultiplied, over what earlier pieces of its layer left: blended in index
// order) and its glow (added). Built once per shape: SHAPE (a SHAPE_* name) is defined in front.
// Composed after the hash and debris_piece_table.glsl.
layout(location = 0) out vec4 layerOut;
layout(location = 1) out vec4 glowOut;

flat in vec4 rows[kTableRows];
flat in int piece;

uniform sampler2D fxTex;
uniform sampler2D atlasTex;
uniform vec2 viewSize;  // output pixels; the layer targets are the output's size
uniform float aspect;
uniform float mAdditive;

const vec3 Lk = vec3(-0.4472, 0.6202, 0.6202);  // key light
// room lighting (gas: unless it glows)
#define LIT (SHAPE != SHAPE_DROP && SHAPE != SHAPE_LIGHT && SHAPE != SHAPE_SPARK)
#define NEEDS_ENV (LIT || SHAPE == SHAPE_DROP)
#define FLAT (SHAPE == SHAPE_CHIP || SHAPE == SHAPE_POLYGON || SHAPE == SHAPE_LEAF)

vec3 unpm(vec4 c, vec3 d) { return c.a > 0.001 ? c.rgb / c.a : d; }
float satan(float y, float x) { return abs(x) + abs(y) < 1e-20 ? 0.0 : atan(y, x); }
vec4 atlasAt(int i, vec2 t) { return texture(atlasTex, (vec2(float(i % 12), float(i / 12)) + t) / vec2(12.0, 8.0)); }
float specular(vec3 n, vec3 L, float power) { return pow(max(dot(reflect(-L, n), vec3(0.0, 0.0, 1.0)), 0.0), power); }

float segmentDistance(vec2 p, vec2 a, vec2 b) {
  vec2 ab = b - a;
  float t = clamp(dot(p - a, ab) / max(dot(ab, ab), 1e-12), 0.0, 1.0);
  return length(p - a - ab * t);
}

// Whether the piece's reach (and, for drops and sparks, the capsule around their travel) covers P.
bool reaches(vec2 P) {
  vec4 reach = rows[kRowReach];
  vec2 dp0 = P - reach.xy;
#if SHAPE == SHAPE_DROP || SHAPE == SHAPE_SPARK
  vec4 streak = rows[kRowStreak];
  return dot(dp0, dp0) <= reach.z && segmentDistance(P, streak.xy, streak.zw) <= reach.w;
#else
  return dot(dp0, dp0) <= reach.z;
#endif
}

void main() {
  int i = piece;
  vec2 uv = gl_FragCoord.xy / viewSize;
  vec2 P = vec2(uv.x * aspect, uv.y);
  if (!reaches(P)) discard;
#if NEEDS_ENV
  // Light around the pixel, from the effect frame.
  vec4 envS = texture(fxTex, uv + vec2(0.05 / aspect, 0.0)) + texture(fxTex, uv - vec2(0.05 / aspect, 0.0)) +
              texture(fxTex, uv + vec2(0.0, 0.05)) + texture(fxTex, uv - vec2(0.0, 0.05));
  vec3 env = unpm(envS * 0.25, vec3(0.0)) * min(envS.a * 0.25 + 0.15, 1.0);
  vec4 floorTap = texture(fxTex, vec2(uv.x, 0.04));
#endif

  vec4 extra = rows[kRowExtra];
  vec4 frame = rows[kRowFrame];
  vec4 axes = rows[kRowAxes];
  vec4 fade = rows[kRowFade];
  vec4 tone = rows[kRowTone];
  vec4 shape = rows[kRowShape];
  float sz = frame.w, fore = fade.x, endB = fade.y;
  vec2 e = axes.xy;
  vec2 dp = P - frame.xy;
  dp -= e * dot(dp, e) * frame.z;
  float ca = axes.z, sa = axes.w;
  vec2 l = vec2(ca * dp.x + sa * dp.y, -sa * dp.x + ca * dp.y) / sz;
  vec2 lf = vec2(l.x / fore, l.y);
  vec2 tuv = clamp(lf * 0.5 + 0.5, 0.02, 0.98);
  float emissive = 0.0, thick = 0.0, m = 0.0;
  vec4 c = vec4(0.0);

#if SHAPE == SHAPE_CHIP  // irregular chip
  float ph = shape.x;
  float th = satan(lf.y, lf.x);
  float rr = 0.72 + 0.14 * sin(3.0 * th + ph) + 0.08 * sin(5.0 * th + 1.7 * ph);
  float r = length(lf);
  m = 1.0 - smoothstep(rr - 0.06, rr, r);
  thick = smoothstep(rr - 0.12 - (1.0 - fore) * 0.25, rr - 0.04, r) * 0.35;
  c = atlasAt(i, tuv);
#elif SHAPE == SHAPE_POLYGON  // cut polygon, 3 to 5 sides; the cut edge catches light
  float nn = shape.x;
  float th = satan(lf.y, lf.x) + shape.y;
  float rp = cos(3.14159 / nn) / cos(mod(th, 6.28318 / nn) - 3.14159 / nn);
  float r = length(lf);
  m = 1.0 - smoothstep(0.82 * rp - 0.03, 0.82 * rp, r);
  thick = smoothstep(0.82 * rp - 0.1 - (1.0 - fore) * 0.35, 0.82 * rp - 0.02, r);
  c = atlasAt(i, tuv);
  c.rgb += 0.3 * thick * c.a;
#elif SHAPE == SHAPE_LEAF  // leaf with midrib
  float w = 0.42 * pow(max(1.0 - lf.y * lf.y, 0.0), 0.7);
  m = (1.0 - smoothstep(w - 0.05, w, abs(lf.x))) * step(abs(lf.y), 1.0);
  thick = smoothstep(w - 0.1, w - 0.02, abs(lf.x)) * 0.25;
  c = atlasAt(i, tuv);
  c.rgb *= 0.85 + 0.3 * smoothstep(-0.4, 0.4, lf.x);
  c.rgb += vec3(0.12, 0.14, 0.05) * exp(-90.0 * lf.x * lf.x) * c.a;
#elif SHAPE == SHAPE_DROP  // liquid drop, stretched along its travel, lit in screen axes
  vec2 q = vec2(dot(dp, e), e.x * dp.y - e.y * dp.x) / sz;
  q.x /= shape.x;
  m = 1.0 - smoothstep(0.85, 1.0, length(q));
  vec3 body = shape.yzw;
  vec2 qs = q.x * e + q.y * vec2(-e.y, e.x);
  vec3 nd = vec3(0.9 * qs, sqrt(max(1.0 - 0.81 * dot(qs, qs), 0.0)));
  float fr = (1.0 - nd.z) * (1.0 - nd.z) * (1.0 - nd.z);
  vec3 col = mix(body * 1.05 + 0.08, env + body * 0.6 + 0.25, fr);
  col += vec3(1.0) * specular(nd, Lk, 50.0) * 1.6;
  float a = 0.85 + 0.15 * fr;
  c = vec4(min(col, 1.0) * a, a);
#elif SHAPE == SHAPE_GAS  // rolling gas cloud
  vec2 o1 = shape.xy, o2 = shape.zw;
  float r = length(l);
  m = (exp(-2.2 * r * r) + 0.7 * exp(-3.0 * dot(l - o1, l - o1)) + 0.6 * exp(-3.5 * dot(l - o2, l - o2))) * 0.32;
  c = vec4(unpm(atlasAt(i, clamp(l * 0.15 + 0.5, 0.02, 0.98)), vec3(0.5)), 1.0);
  emissive = mAdditive;
#elif SHAPE == SHAPE_LIGHT  // point light with cross flare
  float r = length(l);
  m = (exp(-14.0 * r * r) +
       (exp(-22.0 * abs(l.x)) * exp(-1.5 * l.y * l.y) + exp(-22.0 * abs(l.y)) * exp(-1.5 * l.x * l.x)) * 0.5) *
      shape.x;
  c = vec4(shape.yzw, 1.0);
  emissive = 1.0;
#elif SHAPE == SHAPE_SPARK  // spark streak, white-hot cooling to orange and red
  vec2 q = vec2(dot(dp, e), e.x * dp.y - e.y * dp.x) / sz;
  float len = shape.x;
  float along = clamp(q.x / len, -1.0, 0.3);
  m = exp(-6.0 * q.y * q.y) * smoothstep(-1.0, -0.2, along) * (1.0 - smoothstep(0.0, 0.3, q.x / len));
  m *= extra.z;
  c = vec4(shape.yzw, 1.0);
  emissive = 1.0;
#elif SHAPE == SHAPE_GRAIN  // grain
  m = 1.0 - smoothstep(0.7, 1.0, length(l));
  c = vec4(shape.yzw, 1.0);
#else  // pixel block (its blinking is in the table)
  vec2 lq = dp / sz;
  float edge = max(abs(lq.x), abs(lq.y));
  m = edge <= 0.7 ? 1.0 : 0.0;
  thick = edge >= 0.55 ? 0.4 : 0.0;
  c = atlasAt(i, clamp(lq * 0.5 + 0.5, 0.02, 0.98));
#endif

#if LIT  // room lighting; the side face is in shade
  if (emissive < 0.5) {
    vec3 alb = unpm(c, vec3(0.5));
    vec3 floorBounce = unpm(floorTap, env) * 0.25 * tone.z;
    vec3 col = alb * tone.w + env * alb * 0.45 + floorBounce * alb;
    col = mix(col, col * 0.55, thick);
    col += vec3(1.0) * extra.w;
    c = vec4(min(col, 1.0) * c.a, c.a);
  }
#endif
  c.rgb *= tone.x;
#if SHAPE == SHAPE_GAS
  m /= extra.y;
#elif SHAPE == SHAPE_LIGHT
  m += 0.18 / (1.0 + 10.0 * dot(l, l));  // a halo
#endif
  // End of life: a fading blob; only flat shapes foreshorten it.
  float rb = length(FLAT ? lf : l);
  float blob = exp(-1.6 * rb * rb) * 0.85;
  m = mix(m, min(m, blob) + 0.35 * blob, endB) * (1.0 - 0.85 * endB);
  m *= fade.z;
  c.rgb *= tone.y;
  m *= fade.w;
  if (m <= 0.001) discard;
  glowOut = vec4(c.rgb * m * emissive, 0.0);
  c *= 1.0 - emissive;
  layerOut = c * m;
}
