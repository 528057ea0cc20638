// Test reference of the debris render pass: every output pixel visits all 96 pieces. The
// production pass must match it. Mended against the written program: drops premultiplied
// and clamped; reach widened for snapped pixel blocks and the point light's halo; the drop's
// highlight built in screen axes; the end-of-life blob unforeshortened for shapes 3 and up;
// the contact shadow's floor line projected like the piece. Composed after the shared hash.
// REACH_TEST 0 (a define put in front by a test) draws every live piece everywhere.
#ifndef REACH_TEST
#define REACH_TEST 1
#endif
out vec4 fragColor;

uniform sampler2D fxTex;
uniform sampler2D atlasTex;
uniform sampler2D s0Tex;
uniform sampler2D s1Tex;
uniform sampler2D s2Tex;
uniform sampler2D s3Tex;
uniform ivec2 viewOrigin;  // window position of the output's first pixel
uniform vec2 viewSize;     // output pixels
uniform float lastDt;
uniform float aspect;
uniform float ptime;
uniform float mLife;
uniform float mStretch;
uniform float mExpand;
uniform float mTwinkle;
uniform float mAdditive;
uniform float mQuant;
uniform float mFlutA;
uniform float mFlutW;
uniform int mShape;

vec3 unpm(vec4 c, vec3 d) { return c.a > 0.001 ? c.rgb / c.a : d; }
float satan(float y, float x) { return abs(x) + abs(y) < 1e-20 ? 0.0 : atan(y, x); }
vec4 pieceState(sampler2D s, int i) { return texelFetch(s, ivec2(i, 0), 0); }
vec4 atlasAt(int i, vec2 t) { return texture(atlasTex, (vec2(float(i % 12), float(i / 12)) + t) / vec2(12.0, 8.0)); }
float specular(vec3 n, vec3 L, float power) { return pow(max(dot(reflect(-L, n), vec3(0.0, 0.0, 1.0)), 0.0), power); }

void main() {
  // uv from the pixel's window position, as the production pass takes it: the same bits in
  // both, so that hard edges (the reach, unpremultiplying faint atlas texels) agree.
  vec2 uv = (gl_FragCoord.xy - vec2(viewOrigin)) / viewSize;
  vec4 f = texture(fxTex, uv);
  vec2 P = vec2(uv.x * aspect, uv.y);
  vec2 C = vec2(aspect * 0.5, 0.5);
  const float DCAM = 2.0;
  const vec3 Lk = vec3(-0.4472, 0.6202, 0.6202);
  vec4 front = vec4(0.0), back = vec4(0.0);
  vec3 glowF = vec3(0.0), glowB = vec3(0.0);
  float floorShadow = 0.0;
  bool shiny = mShape == SHAPE_POLYGON || mShape == SHAPE_DROP || mShape == SHAPE_BLOCK;

  for (int i = 0; i < 96; ++i) {
    vec4 s0 = pieceState(s0Tex, i), s2 = pieceState(s2Tex, i), s3 = pieceState(s3Tex, i);
    float z = s3.x;
    float persp = DCAM / max(DCAM + z, 0.35);
    vec2 cp = C + (vec2(s0.x * aspect, s0.y) - C) * persp;
    vec2 vP = vec2(s0.z * aspect, s0.w) * persp;
    float spd = length(vP);
    float sz0 = s2.x * persp;
    float ext = sz0 * (1.0 + mStretch * spd * 8.0) * (1.0 + mExpand) * 1.7 + mFlutA * 0.2 + spd * lastDt * 1.5;
    float szMax = sz0 * (1.0 + mExpand) * 1.35;
    if (mQuant > 0.5) ext = max(ext, 0.71 * max(szMax, 0.004) + 1.85 * sz0 * (1.0 + mExpand));
    if (mShape == SHAPE_LIGHT)
      ext = max(ext, 4.4 * (szMax + 0.5 * spd * lastDt) + abs(mFlutA / max(mFlutW, 0.001)) * persp);
    if (mShape == SHAPE_LEAF || mShape == SHAPE_DROP || mShape == SHAPE_GAS || mShape == SHAPE_GRAIN)
      ext = max(ext, sz0 * (1.0 + mStretch * spd * 8.0) * (1.0 + mExpand) * (mShape == SHAPE_LEAF ? 1.7 : 2.0) +
                         abs(mFlutA / max(mFlutW, 0.001)) * persp + spd * lastDt * 1.5);
    vec2 dp0 = P - cp;

    float hgt = s0.y - 0.03;
    float floorY = C.y + (0.03 - C.y) * persp;
    if (hgt < 0.2 && uv.y < C.y + (0.08 - C.y) * persp) {
      vec2 sp = vec2(P.x - cp.x, (P.y - floorY) * 5.0);
      float lifeNow = pieceState(s1Tex, i).x;
      floorShadow = max(floorShadow, exp(-dot(sp, sp) / max(2.0 * sz0 * sz0, 1e-6)) * exp(-max(hgt, 0.0) * 12.0) *
                                         step(0.001, lifeNow) * 0.5);
    }

#if REACH_TEST
    if (dot(dp0, dp0) > ext * ext) continue;
#endif
    vec4 s1 = pieceState(s1Tex, i);
    float life = s1.x;
    if (life <= 0.0) continue;

    float age = (1.0 - life) * mLife;
    float ph = s2.y;
    float endB = 1.0 - smoothstep(0.0, 0.5, life);
    float sz = sz0 * (1.0 + mExpand * (1.0 - life)) * (1.0 + 0.35 * endB);
    vec2 dp = dp0 - vec2(mFlutA / max(mFlutW, 0.001) * sin(mFlutW * age + ph), 0.0) * persp;
    float blurLen = spd * lastDt * 0.5 / max(sz, 1e-4);
    if (spd > 1e-4 && mShape != SHAPE_DROP && mShape != SHAPE_SPARK) {
      vec2 e = vP / spd;
      dp -= e * dot(dp, e) * (1.0 - 1.0 / (1.0 + blurLen));
    }
    if (mQuant > 0.5) {
      float q = max(sz, 0.004);
      dp = P - (floor(cp / q) + 0.5) * q;
    }
    float ang = s1.z + (mFlutW > 0.0 ? 0.7 * sin(mFlutW * age + ph * 1.3) : 0.0);
    float tilt = s3.z + (mFlutW > 0.0 ? 0.9 * sin(mFlutW * 0.7 * age + ph) : 0.0);
    float ct = cos(tilt);
    float fore = max(abs(ct), mShape == SHAPE_LEAF ? 0.38 : 0.2);
    float ca = cos(ang), sa = sin(ang);
    vec2 l = vec2(ca * dp.x + sa * dp.y, -sa * dp.x + ca * dp.y) / sz;
    vec2 lf = vec2(l.x / fore, l.y);
    vec3 n = normalize(vec3(ca * sin(tilt), sa * sin(tilt), ct));
    float dif = abs(dot(n, Lk));
    float backside = ct < 0.0 ? 0.62 : 1.0;
    vec4 envS = texture(fxTex, uv + vec2(0.05 / aspect, 0.0)) + texture(fxTex, uv - vec2(0.05 / aspect, 0.0)) +
                texture(fxTex, uv + vec2(0.0, 0.05)) + texture(fxTex, uv - vec2(0.0, 0.05));
    vec3 env = unpm(envS * 0.25, vec3(0.0)) * min(envS.a * 0.25 + 0.15, 1.0);
    vec2 tuv = clamp(lf * 0.5 + 0.5, 0.02, 0.98);
    vec2 centre = vec2(0.5);
    float emissive = 0.0, thick = 0.0, m = 0.0;
    vec4 c = vec4(0.0);

    if (mShape == SHAPE_CHIP) {
      float th = satan(lf.y, lf.x);
      float rr = 0.72 + 0.14 * sin(3.0 * th + ph) + 0.08 * sin(5.0 * th + 1.7 * ph);
      float r = length(lf);
      m = 1.0 - smoothstep(rr - 0.06, rr, r);
      thick = smoothstep(rr - 0.12 - (1.0 - fore) * 0.25, rr - 0.04, r) * 0.35;
      c = atlasAt(i, tuv);
    } else if (mShape == SHAPE_POLYGON) {
      float nn = 3.0 + floor(fract(ph * 0.37) * 3.0);
      float th = satan(lf.y, lf.x) + ph;
      float rp = cos(3.14159 / nn) / cos(mod(th, 6.28318 / nn) - 3.14159 / nn);
      float r = length(lf);
      m = 1.0 - smoothstep(0.82 * rp - 0.03, 0.82 * rp, r);
      thick = smoothstep(0.82 * rp - 0.1 - (1.0 - fore) * 0.35, 0.82 * rp - 0.02, r);
      c = atlasAt(i, tuv);
      c.rgb += 0.3 * thick * c.a;
    } else if (mShape == SHAPE_LEAF) {
      float w = 0.42 * pow(max(1.0 - lf.y * lf.y, 0.0), 0.7);
      m = (1.0 - smoothstep(w - 0.05, w, abs(lf.x))) * step(abs(lf.y), 1.0);
      thick = smoothstep(w - 0.1, w - 0.02, abs(lf.x)) * 0.25;
      c = atlasAt(i, tuv);
      c.rgb *= 0.85 + 0.3 * smoothstep(-0.4, 0.4, lf.x);
      c.rgb += vec3(0.12, 0.14, 0.05) * exp(-90.0 * lf.x * lf.x) * c.a;
    } else if (mShape == SHAPE_DROP) {
      vec2 e = spd > 1e-4 ? vP / spd : vec2(0.0, -1.0);
      vec2 q = vec2(dot(dp, e), e.x * dp.y - e.y * dp.x) / sz;
      q.x /= 1.0 + mStretch * spd * 8.0 + blurLen;
      m = 1.0 - smoothstep(0.85, 1.0, length(q));
      vec3 body = unpm(atlasAt(i, centre), vec3(0.6));
      vec2 qs = q.x * e + q.y * vec2(-e.y, e.x);
      vec3 nd = vec3(0.9 * qs, sqrt(max(1.0 - 0.81 * dot(qs, qs), 0.0)));
      float fr = (1.0 - nd.z) * (1.0 - nd.z) * (1.0 - nd.z);
      vec3 col = mix(body * 1.05 + 0.08, env + body * 0.6 + 0.25, fr);
      col += vec3(1.0) * specular(nd, Lk, 50.0) * 1.6;
      float a = 0.85 + 0.15 * fr;
      c = vec4(min(col, 1.0) * a, a);
      n = nd;
      dif = 1.0;
      backside = 1.0;
    } else if (mShape == SHAPE_GAS) {
      float rot = age * (0.6 + 0.4 * fract(ph));
      vec2 o1 = vec2(cos(ph + rot), sin(ph + rot)) * 0.45;
      vec2 o2 = vec2(cos(1.7 * ph - rot), sin(1.7 * ph - rot)) * 0.4;
      float r = length(l);
      m = (exp(-2.2 * r * r) + 0.7 * exp(-3.0 * dot(l - o1, l - o1)) + 0.6 * exp(-3.5 * dot(l - o2, l - o2))) * 0.32;
      c = vec4(unpm(atlasAt(i, clamp(l * 0.15 + 0.5, 0.02, 0.98)), vec3(0.5)), 1.0);
      emissive = mAdditive;
    } else if (mShape == SHAPE_LIGHT) {
      float r = length(l);
      float tw = 0.55 + 0.45 * sin(ptime * (14.0 + 10.0 * fract(ph)) + 5.0 * ph);
      m = (exp(-14.0 * r * r) +
           (exp(-22.0 * abs(l.x)) * exp(-1.5 * l.y * l.y) + exp(-22.0 * abs(l.y)) * exp(-1.5 * l.x * l.x)) * 0.5) *
          mix(1.0, tw, mTwinkle);
      c = vec4(mix(unpm(atlasAt(i, centre), vec3(1.0)), vec3(1.0), 0.35) * 1.6, 1.0);
      emissive = 1.0;
    } else if (mShape == SHAPE_SPARK) {
      vec2 e = spd > 1e-4 ? vP / spd : vec2(0.0, 1.0);
      vec2 q = vec2(dot(dp, e), e.x * dp.y - e.y * dp.x) / sz;
      float len = 1.0 + mStretch * spd * 14.0 + blurLen;
      float along = clamp(q.x / len, -1.0, 0.3);
      m = exp(-6.0 * q.y * q.y) * smoothstep(-1.0, -0.2, along) * (1.0 - smoothstep(0.0, 0.3, q.x / len));
      m *= mix(1.0, 0.7 + 0.3 * sin(30.0 * ptime + 7.0 * ph), mTwinkle);
      float cool = smoothstep(0.0, 1.0, age / max(mLife, 0.001));
      vec3 hot = mix(unpm(atlasAt(i, centre), vec3(1.0, 0.7, 0.3)), vec3(1.0, 0.95, 0.8), 0.4) * 1.8;
      c = vec4(mix(hot, vec3(1.0, 0.35, 0.08), 0.6 * cool), 1.0);
      emissive = 1.0;
    } else if (mShape == SHAPE_GRAIN) {
      m = 1.0 - smoothstep(0.7, 1.0, length(l));
      c = vec4(unpm(atlasAt(i, centre), vec3(0.7)) * (0.8 + 0.4 * h21(float(i), 3.0)), 1.0);
    } else {
      if (h21(float(i), floor(ptime * 15.0)) < 0.18) continue;
      vec2 lq = dp / sz;
      float edge = max(abs(lq.x), abs(lq.y));
      m = edge <= 0.7 ? 1.0 : 0.0;
      thick = edge >= 0.55 ? 0.4 : 0.0;
      c = atlasAt(i, clamp(lq * 0.5 + 0.5, 0.02, 0.98));
    }

    if (emissive < 0.5 && mShape != SHAPE_DROP) {
      vec3 alb = unpm(c, vec3(0.5));
      float nearFloor = exp(-max(s0.y - 0.03, 0.0) * 10.0);
      vec3 floorBounce = unpm(texture(fxTex, vec2(uv.x, 0.04)), env) * 0.25 * nearFloor;
      vec3 col = alb * (0.34 + 0.8 * dif) * backside + env * alb * 0.45 + floorBounce * alb;
      col = mix(col, col * 0.55, thick);
      if (shiny) col += vec3(1.0) * specular(n, Lk, 40.0) * 0.8;
      c = vec4(min(col, 1.0) * c.a, c.a);
    }
    c.rgb *= 0.72 + 0.56 * fract(ph * 3.17);
    if (mShape == SHAPE_GAS) m /= (1.0 + mExpand * (1.0 - life)) * (1.0 + mExpand * (1.0 - life));
    if (mShape == SHAPE_LIGHT) m += 0.18 / (1.0 + 10.0 * dot(l, l));
    float rb = length(mShape == SHAPE_CHIP || mShape == SHAPE_POLYGON || mShape == SHAPE_LEAF ? lf : l);
    float blob = exp(-1.6 * rb * rb) * 0.85;
    m = mix(m, min(m, blob) + 0.35 * blob, endB) * (1.0 - 0.85 * endB);
    float dof = clamp(abs(z) * 0.35, 0.0, 0.6);
    m *= 1.0 - 0.35 * dof;
    if (z > 0.0) c.rgb *= 1.0 - clamp(z * 0.18, 0.0, 0.45);
    m *= smoothstep(0.0, 0.3, life) / (1.0 + 0.3 * blurLen);
    if (m <= 0.001) continue;
    bool inFront = z < -0.05;
    if (emissive > 0.0) {
      if (inFront) glowF += c.rgb * m * emissive;
      else glowB += c.rgb * m * emissive;
      c *= 1.0 - emissive;
    }
    c *= m;
    if (inFront) front = c + front * (1.0 - c.a);
    else back = c + back * (1.0 - c.a);
  }

  vec4 gB = vec4(glowB, clamp(max(max(glowB.r, glowB.g), glowB.b), 0.0, 1.0));
  vec4 gF = vec4(glowF, clamp(max(max(glowF.r, glowF.g), glowF.b), 0.0, 1.0));
  vec4 behind = back + gB * (1.0 - back.a);
  behind = behind + vec4(0.0, 0.0, 0.0, floorShadow) * (1.0 - behind.a);
  vec4 res = f + behind * (1.0 - f.a);
  vec4 infront = front + gF * (1.0 - front.a);
  vec4 o = infront + res * (1.0 - infront.a);
  o.a = clamp(o.a, 0.0, 1.0);
  fragColor = vec4(clamp(o.rgb, vec3(0.0), vec3(o.a)), o.a);
}
