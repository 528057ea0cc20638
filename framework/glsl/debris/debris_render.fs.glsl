// The final picture of a frame with debris: the effect frame with the pieces over it, in two
// layers around the body's plane, with their glow and the floor's contact shadows. Each
// pixel walks only the pieces its tile's mask names, in index order (a later piece goes over
// the earlier ones in its layer). Composed after the hash and debris_reach.glsl.
in vec2 uv;
out vec4 fragColor;

uniform sampler2D fxTex;
uniform sampler2D atlasTex;
uniform sampler2D s0Tex;
uniform sampler2D s1Tex;
uniform sampler2D s2Tex;
uniform sampler2D s3Tex;
uniform usampler2D binTex;
uniform ivec2 viewOrigin;  // window position of the output's first pixel
uniform int tileSize;
uniform float ptime;
uniform float mLife;
uniform float mTwinkle;
uniform float mAdditive;

const vec3 Lk = vec3(-0.4472, 0.6202, 0.6202);  // key light

struct Layers {
  vec4 front;  // pieces flying at the camera, premultiplied
  vec4 back;   // pieces behind the body's plane
  vec3 glowF;
  vec3 glowB;
  float floorShadow;
};

vec3 unpm(vec4 c, vec3 d) { return c.a > 0.001 ? c.rgb / c.a : d; }
float satan(float y, float x) { return abs(x) + abs(y) < 1e-20 ? 0.0 : atan(y, x); }
vec4 atlasAt(int i, vec2 t) { return texture(atlasTex, (vec2(float(i % 12), float(i / 12)) + t) / vec2(12.0, 8.0)); }
float specular(vec3 n, vec3 L, float power) { return pow(max(dot(reflect(-L, n), vec3(0.0, 0.0, 1.0)), 0.0), power); }

// Light around the pixel, the same for every piece: fetched once, for the first piece drawn.
bool surroundingsRead = false;
vec3 env;
vec4 floorTap;

void readSurroundings() {
  if (surroundingsRead) return;
  surroundingsRead = true;
  vec4 envS = texture(fxTex, uv + vec2(0.05 / aspect, 0.0)) + texture(fxTex, uv - vec2(0.05 / aspect, 0.0)) +
              texture(fxTex, uv + vec2(0.0, 0.05)) + texture(fxTex, uv - vec2(0.0, 0.05));
  env = unpm(envS * 0.25, vec3(0.0)) * min(envS.a * 0.25 + 0.15, 1.0);
  floorTap = texture(fxTex, vec2(uv.x, 0.04));
}

void addPiece(int i, vec2 P, inout Layers layers) {
  vec4 s0 = pieceState(s0Tex, i), s1 = pieceState(s1Tex, i), s2 = pieceState(s2Tex, i), s3 = pieceState(s3Tex, i);
  float life = s1.x;
  float z = s3.x;
  Projection p = projectPiece(s0, s2, s3);
  vec2 dp0 = P - p.cp;

  float hgt = s0.y - 0.03;
  if (hgt < 0.2 && uv.y < shadowBandTop(p.persp)) {
    vec2 sp = vec2(P.x - p.cp.x, (P.y - shadowFloorY(p.persp)) * 5.0);
    layers.floorShadow = max(layers.floorShadow, exp(-dot(sp, sp) / max(2.0 * p.sz0 * p.sz0, 1e-6)) *
                                                     exp(-max(hgt, 0.0) * 12.0) * step(0.001, life) * 0.5);
  }
  if (dot(dp0, dp0) > p.ext * p.ext || life <= 0.0 || !streakNear(p, P, 0.0)) return;

  float age = (1.0 - life) * mLife;
  float ph = s2.y;
  float endB = 1.0 - smoothstep(0.0, 0.5, life);
  float sz = p.sz0 * (1.0 + mExpand * (1.0 - life)) * (1.0 + 0.35 * endB);
  vec2 dp = dp0 - vec2(mFlutA / max(mFlutW, 0.001) * sin(mFlutW * age + ph), 0.0) * p.persp;
  float blurLen = p.spd * lastDt * 0.5 / max(sz, 1e-4);
  if (p.spd > 1e-4 && mShape != 3 && mShape != 6) {
    vec2 e = p.vP / p.spd;
    dp -= e * dot(dp, e) * (1.0 - 1.0 / (1.0 + blurLen));
  }
  if (mQuant > 0.5) {
    float q = max(sz, 0.004);
    dp = P - (floor(p.cp / q) + 0.5) * q;
  }
  float ang = s1.z + (mFlutW > 0.0 ? 0.7 * sin(mFlutW * age + ph * 1.3) : 0.0);
  float tilt = s3.z + (mFlutW > 0.0 ? 0.9 * sin(mFlutW * 0.7 * age + ph) : 0.0);
  float ct = cos(tilt);
  float fore = max(abs(ct), mShape == 2 ? 0.38 : 0.2);
  float ca = cos(ang), sa = sin(ang);
  vec2 l = vec2(ca * dp.x + sa * dp.y, -sa * dp.x + ca * dp.y) / sz;
  vec2 lf = vec2(l.x / fore, l.y);
  vec3 n = normalize(vec3(ca * sin(tilt), sa * sin(tilt), ct));
  float dif = abs(dot(n, Lk));
  float backside = ct < 0.0 ? 0.62 : 1.0;
  readSurroundings();
  vec2 tuv = clamp(lf * 0.5 + 0.5, 0.02, 0.98);
  vec2 centre = vec2(0.5);
  float emissive = 0.0, thick = 0.0, m = 0.0;
  vec4 c = vec4(0.0);

  if (mShape == 0) {  // irregular chip
    float th = satan(lf.y, lf.x);
    float rr = 0.72 + 0.14 * sin(3.0 * th + ph) + 0.08 * sin(5.0 * th + 1.7 * ph);
    float r = length(lf);
    m = 1.0 - smoothstep(rr - 0.06, rr, r);
    thick = smoothstep(rr - 0.12 - (1.0 - fore) * 0.25, rr - 0.04, r) * 0.35;
    c = atlasAt(i, tuv);
  } else if (mShape == 1) {  // cut polygon, 3 to 5 sides; the cut edge catches light
    float nn = 3.0 + floor(fract(ph * 0.37) * 3.0);
    float th = satan(lf.y, lf.x) + ph;
    float rp = cos(3.14159 / nn) / cos(mod(th, 6.28318 / nn) - 3.14159 / nn);
    float r = length(lf);
    m = 1.0 - smoothstep(0.82 * rp - 0.03, 0.82 * rp, r);
    thick = smoothstep(0.82 * rp - 0.1 - (1.0 - fore) * 0.35, 0.82 * rp - 0.02, r);
    c = atlasAt(i, tuv);
    c.rgb += 0.3 * thick * c.a;
  } else if (mShape == 2) {  // leaf with midrib
    float w = 0.42 * pow(max(1.0 - lf.y * lf.y, 0.0), 0.7);
    m = (1.0 - smoothstep(w - 0.05, w, abs(lf.x))) * step(abs(lf.y), 1.0);
    thick = smoothstep(w - 0.1, w - 0.02, abs(lf.x)) * 0.25;
    c = atlasAt(i, tuv);
    c.rgb *= 0.85 + 0.3 * smoothstep(-0.4, 0.4, lf.x);
    c.rgb += vec3(0.12, 0.14, 0.05) * exp(-90.0 * lf.x * lf.x) * c.a;
  } else if (mShape == 3) {  // liquid drop, stretched along its travel, lit in screen axes
    vec2 e = p.spd > 1e-4 ? p.vP / p.spd : vec2(0.0, -1.0);
    vec2 q = vec2(dot(dp, e), e.x * dp.y - e.y * dp.x) / sz;
    q.x /= 1.0 + mStretch * p.spd * 8.0 + blurLen;
    m = 1.0 - smoothstep(0.85, 1.0, length(q));
    vec3 body = unpm(atlasAt(i, centre), vec3(0.6));
    vec2 qs = q.x * e + q.y * vec2(-e.y, e.x);
    vec3 nd = vec3(0.9 * qs, sqrt(max(1.0 - 0.81 * dot(qs, qs), 0.0)));
    float fr = (1.0 - nd.z) * (1.0 - nd.z) * (1.0 - nd.z);
    vec3 col = mix(body * 1.05 + 0.08, env + body * 0.6 + 0.25, fr);
    col += vec3(1.0) * specular(nd, Lk, 50.0) * 1.6;
    float a = 0.85 + 0.15 * fr;
    c = vec4(min(col, 1.0) * a, a);
  } else if (mShape == 4) {  // rolling gas cloud
    float rot = age * (0.6 + 0.4 * fract(ph));
    vec2 o1 = vec2(cos(ph + rot), sin(ph + rot)) * 0.45;
    vec2 o2 = vec2(cos(1.7 * ph - rot), sin(1.7 * ph - rot)) * 0.4;
    float r = length(l);
    m = (exp(-2.2 * r * r) + 0.7 * exp(-3.0 * dot(l - o1, l - o1)) + 0.6 * exp(-3.5 * dot(l - o2, l - o2))) * 0.32;
    c = vec4(unpm(atlasAt(i, clamp(l * 0.15 + 0.5, 0.02, 0.98)), vec3(0.5)), 1.0);
    emissive = mAdditive;
  } else if (mShape == 5) {  // point light with cross flare
    float r = length(l);
    float tw = 0.55 + 0.45 * sin(ptime * (14.0 + 10.0 * fract(ph)) + 5.0 * ph);
    m = (exp(-14.0 * r * r) +
         (exp(-22.0 * abs(l.x)) * exp(-1.5 * l.y * l.y) + exp(-22.0 * abs(l.y)) * exp(-1.5 * l.x * l.x)) * 0.5) *
        mix(1.0, tw, mTwinkle);
    c = vec4(mix(unpm(atlasAt(i, centre), vec3(1.0)), vec3(1.0), 0.35) * 1.6, 1.0);
    emissive = 1.0;
  } else if (mShape == 6) {  // spark streak, white-hot cooling to orange and red
    vec2 e = p.spd > 1e-4 ? p.vP / p.spd : vec2(0.0, 1.0);
    vec2 q = vec2(dot(dp, e), e.x * dp.y - e.y * dp.x) / sz;
    float len = 1.0 + mStretch * p.spd * 14.0 + blurLen;
    float along = clamp(q.x / len, -1.0, 0.3);
    m = exp(-6.0 * q.y * q.y) * smoothstep(-1.0, -0.2, along) * (1.0 - smoothstep(0.0, 0.3, q.x / len));
    m *= mix(1.0, 0.7 + 0.3 * sin(30.0 * ptime + 7.0 * ph), mTwinkle);
    float cool = smoothstep(0.0, 1.0, age / max(mLife, 0.001));
    vec3 hot = mix(unpm(atlasAt(i, centre), vec3(1.0, 0.7, 0.3)), vec3(1.0, 0.95, 0.8), 0.4) * 1.8;
    c = vec4(mix(hot, vec3(1.0, 0.35, 0.08), 0.6 * cool), 1.0);
    emissive = 1.0;
  } else if (mShape == 7) {  // grain
    m = 1.0 - smoothstep(0.7, 1.0, length(l));
    c = vec4(unpm(atlasAt(i, centre), vec3(0.7)) * (0.8 + 0.4 * h21(float(i), 3.0)), 1.0);
  } else {  // pixel block, blinking out in some fifteenths of a second
    if (h21(float(i), floor(ptime * 15.0)) < 0.18) return;
    vec2 lq = dp / sz;
    float edge = max(abs(lq.x), abs(lq.y));
    m = edge <= 0.7 ? 1.0 : 0.0;
    thick = edge >= 0.55 ? 0.4 : 0.0;
    c = atlasAt(i, clamp(lq * 0.5 + 0.5, 0.02, 0.98));
  }

  if (emissive < 0.5 && mShape != 3) {  // room lighting; the side face is in shade
    vec3 alb = unpm(c, vec3(0.5));
    float nearFloor = exp(-max(s0.y - 0.03, 0.0) * 10.0);
    vec3 floorBounce = unpm(floorTap, env) * 0.25 * nearFloor;
    vec3 col = alb * (0.34 + 0.8 * dif) * backside + env * alb * 0.45 + floorBounce * alb;
    col = mix(col, col * 0.55, thick);
    if (mShape == 1 || mShape == 8) col += vec3(1.0) * specular(n, Lk, 40.0) * 0.8;
    c = vec4(min(col, 1.0) * c.a, c.a);
  }
  c.rgb *= 0.72 + 0.56 * fract(ph * 3.17);
  if (mShape == 4) m /= (1.0 + mExpand * (1.0 - life)) * (1.0 + mExpand * (1.0 - life));
  if (mShape == 5) m += 0.18 / (1.0 + 10.0 * dot(l, l));
  // End of life: a fading blob; only flat shapes foreshorten it.
  float rb = length(mShape >= 3 ? l : lf);
  float blob = exp(-1.6 * rb * rb) * 0.85;
  m = mix(m, min(m, blob) + 0.35 * blob, endB) * (1.0 - 0.85 * endB);
  float dof = clamp(abs(z) * 0.35, 0.0, 0.6);
  m *= 1.0 - 0.35 * dof;
  if (z > 0.0) c.rgb *= 1.0 - clamp(z * 0.18, 0.0, 0.45);
  m *= smoothstep(0.0, 0.3, life) / (1.0 + 0.3 * blurLen);
  if (m <= 0.001) return;
  bool inFront = z < -0.05;
  if (emissive > 0.0) {
    if (inFront) layers.glowF += c.rgb * m * emissive;
    else layers.glowB += c.rgb * m * emissive;
    c *= 1.0 - emissive;
  }
  c.rgb = min(c.rgb, c.a);
  c *= m;
  if (inFront) layers.front = c + layers.front * (1.0 - c.a);
  else layers.back = c + layers.back * (1.0 - c.a);
}

void main() {
  vec4 f = texture(fxTex, uv);
  vec2 P = vec2(uv.x * aspect, uv.y);
  Layers layers = Layers(vec4(0.0), vec4(0.0), vec3(0.0), vec3(0.0), 0.0);
  uvec4 mask = texelFetch(binTex, (ivec2(gl_FragCoord.xy) - viewOrigin) / tileSize, 0);
  for (int word = 0; word < 3; ++word) {
    uint bits = mask[word];
    while (bits != 0u) {
      int bit = findLSB(bits);
      bits &= bits - 1u;
      addPiece(word * 32 + bit, P, layers);
    }
  }

  vec4 gB = vec4(layers.glowB, clamp(max(max(layers.glowB.r, layers.glowB.g), layers.glowB.b), 0.0, 1.0));
  vec4 gF = vec4(layers.glowF, clamp(max(max(layers.glowF.r, layers.glowF.g), layers.glowF.b), 0.0, 1.0));
  vec4 behind = layers.back + gB * (1.0 - layers.back.a);
  behind = behind + vec4(0.0, 0.0, 0.0, layers.floorShadow) * (1.0 - behind.a);
  vec4 res = f + behind * (1.0 - f.a);
  vec4 infront = layers.front + gF * (1.0 - layers.front.a);
  vec4 o = infront + res * (1.0 - infront.a);
  o.a = clamp(o.a, 0.0, 1.0);
  fragColor = vec4(clamp(o.rgb, vec3(0.0), vec3(o.a)), o.a);
}
