// One step of the 96 debris pieces; fragment x is the piece index. Every stage computes the
// whole step from the same old state and writes the quarter `stage` names: 0 (pos, vel),
// 1 (life, grav, ang, spin), 2 (size, sd, spawned, lifeS), 3 (z, vz, tilt, tspd).
in vec2 uv;
out vec4 fragColor;

uniform sampler2D fxTex;
uniform sampler2D s0Tex;
uniform sampler2D s1Tex;
uniform sampler2D s2Tex;
uniform sampler2D physTex;
uniform sampler2D fieldTex;
uniform sampler2D motionTex;
uniform sampler2D s3Tex;
uniform float useMotion;
uniform float dt;
uniform float amount;
uniform float inertia;
uniform float seed;
uniform float stage;
uniform float aspect;
uniform float mCollide;
uniform float mFloor;
uniform float mG;
uniform float mTau;
uniform float mInherit;
uniform float mPop;
uniform float mSpin;
uniform float mLife;
uniform float mSizeMin;
uniform float mSizeMax;
uniform float mSpawn;
uniform float mDrip;
uniform float mTurb;
uniform float mSizeBy;
uniform float mRest;
uniform float mFric;

const float kPi = 3.14159;

// Central difference of the wide mask blur, in uv.
vec2 wideBlurGradient(vec2 p) {
  const float e = 0.004;
  return vec2(texture(fieldTex, p + vec2(e, 0.0)).b - texture(fieldTex, p - vec2(e, 0.0)).b,
              texture(fieldTex, p + vec2(0.0, e)).b - texture(fieldTex, p - vec2(0.0, e)).b);
}

void main() {
  int index = int(gl_FragCoord.x);
  float fi = float(index);
  vec4 s0 = texelFetch(s0Tex, ivec2(index, 0), 0);
  vec4 s1 = texelFetch(s1Tex, ivec2(index, 0), 0);
  vec4 s2 = texelFetch(s2Tex, ivec2(index, 0), 0);
  vec4 s3 = texelFetch(s3Tex, ivec2(index, 0), 0);
  vec2 pos = s0.xy;
  vec2 vel = s0.zw;
  float life = s1.x;
  float grav = s1.y;
  float ang = s1.z;
  float spin = s1.w;
  float size = s2.x;
  float sd = s2.y;
  float spawned = 0.0;
  float lifeS = s2.w > 0.1 ? s2.w : 1.0;
  float z = s3.x;
  float vz = s3.y;
  float tilt = s3.z;
  float tspd = s3.w;
  vec2 toUvX = vec2(1.0 / aspect, 1.0);

  if (life > 0.0) {
    // Gravity with linear drag, integrated exactly; bigger pieces drag longer and fall faster.
    float sizeMid = (mSizeMin + mSizeMax) * 0.5;
    float tau = mTau * clamp(size / max(sizeMid, 1e-4), 0.35, 2.8);
    float k = exp(-dt / tau);
    vec2 gv = vec2(0.0, -grav * tau);
    vec2 vprev = vel;
    vel = gv + (vprev - gv) * k;
    vel += vec2(h21(fi, seed) - 0.5, h21(seed, fi + 5.0) - 0.5) * mTurb * toUvX * sqrt(dt) * 4.0;
    pos += gv * dt + (vprev - gv) * tau * (1.0 - k);

    // The time the piece has lived, with its own lifetime factor.
    float livedSeconds = (1.0 - life) * mLife * lifeS;
    if (mCollide > 0.0 && livedSeconds > 0.08 && abs(z) < 0.28) {
      vec4 fc = texture(fieldTex, pos);
      vec2 gn = wideBlurGradient(pos);
      vec2 gP = vec2(gn.x / aspect, gn.y);
      if (fc.r > 0.5 && length(gP) > 1e-6) {
        vec2 n = -gP / length(gP);
        vec2 vP = vec2(vel.x * aspect, vel.y);
        vec2 bP = texture(physTex, pos).rg * 1.6;
        bP.x *= aspect;
        vec2 vr = vP - bP;
        float vn = dot(vr, n);
        if (vn < 0.0) {
          vec2 vt = vr - vn * n;
          float r = mRest * mCollide;
          float fr = mFric * mCollide;
          vr = -r * vn * n + vt * (1.0 - fr);
          spin += (vt.x * n.y - vt.y * n.x) * 40.0 * fr;
          tspd += abs(vn) * 6.0 * fr;
          vP = bP + vr;
          vel = vec2(vP.x / aspect, vP.y);
        }
        float pen = max((fc.g - 0.5) * 0.03, 0.0) + 0.004;
        pos += vec2(n.x / aspect, n.y) * pen * mCollide;
      }
    }

    if (mFloor > 0.5 && mCollide > 0.0 && grav > 0.05) {
      float fy = 0.03 + size * 0.5;
      if (pos.y < fy) {
        pos.y = fy;
        if (vel.y < 0.0) {
          vel.y = -vel.y * mRest;
          // A resting piece sinks by about grav * dt each frame; its rebound is not a bounce.
          if (vel.y < 0.06 + mRest * grav * dt) vel.y = 0.0;
          vel.x *= 1.0 - mFric * 0.7;
          spin *= 0.4;
          tspd *= 0.3;
        }
        vel.x *= exp(-dt * 6.0 * mFric);
        float flatTilt = floor(tilt / kPi + 0.5) * kPi;
        tilt += (flatTilt - tilt) * 0.25;
      }
    }

    if (mCollide > 0.0) {
      if (pos.x < 0.0 && vel.x < 0.0) {
        pos.x = 0.0;
        vel.x = -vel.x * mRest;
      }
      if (pos.x > 1.0 && vel.x > 0.0) {
        pos.x = 1.0;
        vel.x = -vel.x * mRest;
      }
    }

    vz *= k;
    z = clamp(z + vz * dt, -1.1, 3.0);
    ang += spin * dt;
    spin *= exp(-dt / 1.5);
    tilt += tspd * dt;
    tspd *= exp(-dt / 2.0);
    life -= dt / (mLife * lifeS);
    if (pos.x < -0.2 || pos.x > 1.2 || pos.y < -0.2 || pos.y > 1.35) life = 0.0;
  } else if (h21(fi, seed) < min(amount * 0.6 * mSpawn, 0.95)) {
    for (int candidate = 0; candidate < 24; ++candidate) {
      float k = float(candidate);
      vec2 c = vec2(h21(fi * 1.37 + k, seed * 1.1), h21(k * 2.11 + fi, seed * 1.7 + 3.0));
      vec2 bv = texture(physTex, c).rg * 1.6;
      float spd = length(vec2(bv.x * aspect, bv.y));
      float edge = 1.0 - abs(texture(fieldTex, c).b - 0.5) * 2.0;
      float mot = useMotion > 0.5 ? texture(motionTex, c).r : 1.0;
      if (edge < 0.35 || mot < 0.3 || texture(fxTex, c).a < 0.6) continue;
      vec2 gn = wideBlurGradient(c);
      vec2 nout = length(gn) > 1e-5 ? -gn / length(gn) : vec2(0.0);
      bool drip = mDrip > 0.0 && nout.y < -0.55 && spd < 0.15;
      if (spd < 0.15 && !drip) continue;
      // One drip candidate in four: the draw differs per candidate (96 k keeps slots apart).
      if (drip && h21(fi + 3.0 + 96.0 * k, seed * 2.3) > 0.25) continue;

      vec4 hh = vec4(h21(fi, seed + 7.0), h21(fi + 9.0, seed), h21(seed, fi * 3.0), h21(seed * 0.7, fi + 11.0));
      // The size spread has its own draw: sharing hh.w with the depth speed would tie size
      // to the direction of flight.
      float sizeDraw = h21(fi + 13.0, seed * 1.3);
      float strong = smoothstep(0.15, 1.2, spd);
      pos = c;
      z = 0.0;
      life = 1.0;
      ang = 0.0;
      tilt = 0.0;
      vec2 inherited = bv * mInherit * inertia;
      if (drip) {
        vel = vec2(0.0, -0.05);
        vz = 0.0;
      } else {
        vel = inherited + nout * (mPop * (0.6 + 0.8 * hh.z) * (0.5 + strong)) * toUvX * inertia +
              (hh.xy - 0.5) * vec2(0.14 / aspect, 0.14) * (0.5 + strong);
        vz = (hh.w - 0.5) * 2.0 * (mPop * 1.8 + 0.15) * (0.4 + strong) * inertia;
      }
      grav = (mG >= 0.0 && mG < 0.5) ? 0.02 + 0.12 * hh.x : mG * (0.8 + 0.4 * hh.x);
      spin = (hh.y - 0.5) * 2.0 * mSpin * (0.5 + strong);
      tspd = (hh.z - 0.5) * 2.0 * (mSpin * 1.2 + 0.4) * (0.4 + strong);
      float sMid = (mSizeMin + mSizeMax) * 0.5;
      float target = mSizeBy >= 0.0 ? mSizeMax : mSizeMin;
      size = (sMid + (target - sMid) * strong * abs(mSizeBy)) * (0.65 + 0.7 * hh.z);
      size *= exp((sizeDraw - 0.5) * 1.9);
      size = clamp(size, 0.4 * mSizeMin, 2.0 * mSizeMax);
      // Light pieces are flung harder, heavy ones lag.
      float massK = clamp(size / max(sMid, 1e-4), 0.4, 2.5);
      if (!drip) vel = (vel - inherited) / sqrt(massK) + inherited * (0.7 + 0.6 * fract(hh.y * 5.3));
      lifeS = 0.6 + 0.8 * fract(hh.x * 7.31 + hh.w);
      sd = hh.x * 97.0;
      spawned = 1.0;
      break;
    }
  }

  if (stage < 0.5) {
    fragColor = vec4(pos, vel);
  } else if (stage < 1.5) {
    fragColor = vec4(max(life, 0.0), grav, ang, spin);
  } else if (stage < 2.5) {
    fragColor = vec4(size, sd, spawned, lifeS);
  } else {
    fragColor = vec4(z, vz, tilt, tspd);
  }
}
