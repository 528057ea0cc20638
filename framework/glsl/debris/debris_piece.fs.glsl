// Fills the piece table: texel (i, row) holds row `row` of piece i. Composed after the hash,
// debris_reach.glsl and debris_piece_table.glsl.
layout(location = 0) out vec4 row;

uniform sampler2D s0Tex;
uniform sampler2D s1Tex;
uniform sampler2D s2Tex;
uniform sampler2D s3Tex;
uniform sampler2D atlasTex;
uniform float ptime;
uniform float mLife;
uniform float mTwinkle;

const vec3 Lk = vec3(-0.4472, 0.6202, 0.6202);  // key light
const float kShadowCut = 0.001;  // shadows fainter than this are not drawn

vec3 unpm(vec4 c, vec3 d) { return c.a > 0.001 ? c.rgb / c.a : d; }
vec4 atlasCentre(int i) { return texture(atlasTex, (vec2(float(i % 12), float(i / 12)) + 0.5) / vec2(12.0, 8.0)); }
float specular(vec3 n, vec3 L, float power) { return pow(max(dot(reflect(-L, n), vec3(0.0, 0.0, 1.0)), 0.0), power); }

void main() {
  int i = int(gl_FragCoord.x);
  int r = int(gl_FragCoord.y);
  vec4 s0 = pieceState(s0Tex, i), s1 = pieceState(s1Tex, i), s2 = pieceState(s2Tex, i), s3 = pieceState(s3Tex, i);
  float life = s1.x;
  float z = s3.x;
  float ph = s2.y;
  Projection p = projectPiece(s0, s2, s3);

  float hgt = s0.y - 0.03;
  float shadow = hgt < 0.2 ? exp(-max(hgt, 0.0) * 12.0) * step(0.001, life) * 0.5 : 0.0;
  float spread = max(2.0 * p.sz0 * p.sz0, 1e-6);
  bool blinkedOut = mShape == SHAPE_BLOCK && h21(float(i), floor(ptime * 15.0)) < 0.18;  // blocks, 15 times a second
  bool drawn = life > 0.0 && !blinkedOut;

  float age = (1.0 - life) * mLife;
  float endB = 1.0 - smoothstep(0.0, 0.5, life);
  float sz = p.sz0 * (1.0 + mExpand * (1.0 - life)) * (1.0 + 0.35 * endB);
  Streak streak = streakOf(p, sz, endB);
  vec2 origin = p.cp + vec2(mFlutA / max(mFlutW, 0.001) * sin(mFlutW * age + ph), 0.0) * p.persp;
  float blurLen = p.spd * lastDt * 0.5 / max(sz, 1e-4);
  vec2 dir = vec2(0.0);
  float squeeze = 0.0;
  if (mShape == SHAPE_DROP || mShape == SHAPE_SPARK) {
    dir = p.spd > 1e-4 ? p.vP / p.spd : vec2(0.0, mShape == SHAPE_DROP ? -1.0 : 1.0);
  } else if (p.spd > 1e-4) {
    dir = p.vP / p.spd;
    squeeze = 1.0 - 1.0 / (1.0 + blurLen);
  }
  if (mQuant > 0.5) {
    float q = max(sz, 0.004);
    origin = (floor(p.cp / q) + 0.5) * q;
    squeeze = 0.0;
  }

  float ang = s1.z + (mFlutW > 0.0 ? 0.7 * sin(mFlutW * age + ph * 1.3) : 0.0);
  float tilt = s3.z + (mFlutW > 0.0 ? 0.9 * sin(mFlutW * 0.7 * age + ph) : 0.0);
  float ct = cos(tilt);
  float fore = max(abs(ct), mShape == SHAPE_LEAF ? 0.38 : 0.2);
  float ca = cos(ang), sa = sin(ang);
  vec3 n = normalize(vec3(ca * sin(tilt), sa * sin(tilt), ct));
  float diffuse = (0.34 + 0.8 * abs(dot(n, Lk))) * (ct < 0.0 ? 0.62 : 1.0);
  float shiny = mShape == SHAPE_POLYGON || mShape == SHAPE_BLOCK ? specular(n, Lk, 40.0) * 0.8 : 0.0;

  // The shape's own values: polygon sides and phase; the drop's stretch and body colour; the
  // gas puffs' centres; the light's twinkle and colour; the spark's length and colour; the
  // grain's colour.
  vec4 shape = vec4(ph, 0.0, 0.0, 0.0);
  float twinkle = 1.0;
  if (mShape == SHAPE_POLYGON) {
    shape.xy = vec2(3.0 + floor(fract(ph * 0.37) * 3.0), ph);
  } else if (mShape == SHAPE_DROP) {
    shape = vec4(1.0 + mStretch * p.spd * 8.0 + blurLen, unpm(atlasCentre(i), vec3(0.6)));
  } else if (mShape == SHAPE_GAS) {
    float rot = age * (0.6 + 0.4 * fract(ph));
    shape = vec4(vec2(cos(ph + rot), sin(ph + rot)) * 0.45, vec2(cos(1.7 * ph - rot), sin(1.7 * ph - rot)) * 0.4);
  } else if (mShape == SHAPE_LIGHT) {
    float tw = 0.55 + 0.45 * sin(ptime * (14.0 + 10.0 * fract(ph)) + 5.0 * ph);
    shape = vec4(mix(1.0, tw, mTwinkle), mix(unpm(atlasCentre(i), vec3(1.0)), vec3(1.0), 0.35) * 1.6);
  } else if (mShape == SHAPE_SPARK) {
    float cool = smoothstep(0.0, 1.0, age / max(mLife, 0.001));
    vec3 hot = mix(unpm(atlasCentre(i), vec3(1.0, 0.7, 0.3)), vec3(1.0, 0.95, 0.8), 0.4) * 1.8;
    shape = vec4(1.0 + mStretch * p.spd * 14.0 + blurLen, mix(hot, vec3(1.0, 0.35, 0.08), 0.6 * cool));
    twinkle = mix(1.0, 0.7 + 0.3 * sin(30.0 * ptime + 7.0 * ph), mTwinkle);
  } else if (mShape == SHAPE_GRAIN) {
    shape.yzw = unpm(atlasCentre(i), vec3(0.7)) * (0.8 + 0.4 * h21(float(i), 3.0));
  }
  float gasDivisor = (1.0 + mExpand * (1.0 - life)) * (1.0 + mExpand * (1.0 - life));

  // Bounds of the areas drawn: the reach (for gas, only as far as the puff shows; a blur
  // stretches it along the travel) and the segment with a margin for rounding; the shadow out
  // to where it falls below kShadowCut.
  float depthFade = 1.0 - 0.35 * clamp(abs(z) * 0.35, 0.0, 0.6);
  float lifeFade = smoothstep(0.0, 0.3, life) / (1.0 + 0.3 * blurLen);
  float drawRadius = p.ext;
  if (mShape == SHAPE_GAS && mQuant < 0.5)
    drawRadius = min(drawRadius, gasRadius(gasDivisor, endB, depthFade * lifeFade) * sz * (1.0 + blurLen) +
                                     abs(mFlutA / max(mFlutW, 0.001)) * p.persp);
  float reachRadius = drawn ? drawRadius * 1.001 + 1e-6 : -1.0;
  float shadowHalfWidth =
      shadow > kShadowCut ? sqrt(spread * log(shadow / kShadowCut)) * 1.001 + 1e-6 : -1.0;
  float limit = streak.width < 0.0 ? 1e30 : streak.width * 1.001 + 1e-6;

  vec4 rows[kTableRows] = vec4[kTableRows](
      vec4(p.cp, drawn ? p.ext * p.ext : -1.0, limit),
      vec4(shadowBandTop(p.persp), shadowFloorY(p.persp), spread, z < -0.05 ? 1.0 : 0.0),
      vec4(origin, squeeze, sz),
      vec4(dir, ca, sa),
      vec4(fore, endB, depthFade, lifeFade),
      vec4(0.72 + 0.56 * fract(ph * 3.17), z > 0.0 ? 1.0 - clamp(z * 0.18, 0.0, 0.45) : 1.0,
           exp(-max(s0.y - 0.03, 0.0) * 10.0), diffuse),
      shape,
      vec4(streak.a, streak.b),
      vec4(shadow, gasDivisor, twinkle, shiny),
      vec4(reachRadius, streak.width, shadowHalfWidth, 0.0));
  row = rows[r];
}
