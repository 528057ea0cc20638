#pragma once
// CPU reference of one debris step of a live piece (a piece whose life is above 0), written
// from the step as the design states it, with its mends: the body collision tests the time
// lived (life factor included), a resting piece settles below 0.06 + mRest * grav * dt, and
// braking and lying flat happen whenever the piece is pushed up to the floor. Also the state
// of a piece in its birth frame, whose size spread has a draw of its own.
#include <algorithm>
#include <cmath>

#include "framework/debris/debris_material.h"
#include "tests/gl/motion_reference.h"

namespace vyr::test {

// One texel of each of S0..S3.
struct DebrisPiece {
  float posX = 0, posY = 0, velX = 0, velY = 0;      // S0
  float life = 0, grav = 0, ang = 0, spin = 0;        // S1
  float size = 0, sd = 0, spawned = 0, lifeS = 0;     // S2
  float z = 0, vz = 0, tilt = 0, tspd = 0;            // S3

  Texel State(int s) const {
    switch (s) {
      case 0: return {posX, posY, velX, velY};
      case 1: return {life, grav, ang, spin};
      case 2: return {size, sd, spawned, lifeS};
      default: return {z, vz, tilt, tspd};
    }
  }
  static DebrisPiece FromState(const Texel (&s)[4]) {
    return {s[0].r, s[0].g, s[0].b, s[0].a, s[1].r, s[1].g, s[1].b, s[1].a,
            s[2].r, s[2].g, s[2].b, s[2].a, s[3].r, s[3].g, s[3].b, s[3].a};
  }
};

struct DebrisStepValues {
  float dt = 1.0f / 60.0f;
  float aspect = 16.0f / 9.0f;
  float collide = 1.0f;  // "Collide"
  float ground = 1.0f;   // "Ground"
  // The turbulence draws of the piece this frame (h21(i, seed) and h21(seed, i + 5)).
  float turbulenceX = 0.5f;
  float turbulenceY = 0.5f;
};

// `mask` (r mask, g small blur, b wide blur) and `phys` (rg body velocity) as the GPU holds them.
inline DebrisPiece DebrisLiveStep(DebrisPiece p, const CpuImage& mask, const CpuImage& phys,
                                  const debris::DebrisMaterial& m, const DebrisStepValues& u) {
  const float dt = u.dt, aspect = u.aspect;
  const float mCollide = u.collide * m.mCollide;
  p.spawned = 0;
  const float lifeS = p.lifeS > 0.1f ? p.lifeS : 1.0f;
  p.lifeS = lifeS;

  const float sizeMid = (m.mSizeMin + m.mSizeMax) * 0.5f;
  const float tau = m.mTau * std::clamp(p.size / std::max(sizeMid, 1e-4f), 0.35f, 2.8f);
  const float k = std::exp(-dt / tau);
  const float gvY = -p.grav * tau;
  const float prevX = p.velX, prevY = p.velY;
  p.velX = prevX * k;
  p.velY = gvY + (prevY - gvY) * k;
  const float kick = m.mTurb * std::sqrt(dt) * 4.0f;
  p.velX += (u.turbulenceX - 0.5f) * kick / aspect;
  p.velY += (u.turbulenceY - 0.5f) * kick;
  p.posX += prevX * tau * (1.0f - k);
  p.posY += gvY * dt + (prevY - gvY) * tau * (1.0f - k);

  const float lived = (1.0f - p.life) * m.mLife * lifeS;
  if (mCollide > 0.0f && lived > 0.08f && std::fabs(p.z) < 0.28f) {
    const Texel fc = mask.Sample(p.posX, p.posY);
    const float e = 0.004f;
    const float gnX = mask.Sample(p.posX + e, p.posY).b - mask.Sample(p.posX - e, p.posY).b;
    const float gnY = mask.Sample(p.posX, p.posY + e).b - mask.Sample(p.posX, p.posY - e).b;
    const float gPx = gnX / aspect, gPy = gnY;
    const float gl = std::hypot(gPx, gPy);
    if (fc.r > 0.5f && gl > 1e-6f) {
      const float nx = -gPx / gl, ny = -gPy / gl;
      float vPx = p.velX * aspect, vPy = p.velY;
      const Texel body = phys.Sample(p.posX, p.posY);
      const float bPx = body.r * 1.6f * aspect, bPy = body.g * 1.6f;
      float vrX = vPx - bPx, vrY = vPy - bPy;
      const float vn = vrX * nx + vrY * ny;
      if (vn < 0.0f) {
        const float vtX = vrX - vn * nx, vtY = vrY - vn * ny;
        const float r = m.mRest * mCollide, fr = m.mFric * mCollide;
        vrX = -r * vn * nx + vtX * (1.0f - fr);
        vrY = -r * vn * ny + vtY * (1.0f - fr);
        p.spin += (vtX * ny - vtY * nx) * 40.0f * fr;
        p.tspd += std::fabs(vn) * 6.0f * fr;
        vPx = bPx + vrX;
        vPy = bPy + vrY;
        p.velX = vPx / aspect;
        p.velY = vPy;
      }
      const float pen = std::max((fc.g - 0.5f) * 0.03f, 0.0f) + 0.004f;
      p.posX += nx / aspect * pen * mCollide;
      p.posY += ny * pen * mCollide;
    }
  }

  if (u.ground > 0.5f && mCollide > 0.0f && p.grav > 0.05f) {
    const float fy = 0.03f + p.size * 0.5f;
    if (p.posY < fy) {
      p.posY = fy;
      if (p.velY < 0.0f) {
        p.velY = -p.velY * m.mRest;
        if (p.velY < 0.06f + m.mRest * p.grav * dt) p.velY = 0.0f;
        p.velX *= 1.0f - m.mFric * 0.7f;
        p.spin *= 0.4f;
        p.tspd *= 0.3f;
      }
      p.velX *= std::exp(-dt * 6.0f * m.mFric);
      const float flat = std::floor(p.tilt / 3.14159f + 0.5f) * 3.14159f;
      p.tilt += (flat - p.tilt) * 0.25f;
    }
  }

  if (mCollide > 0.0f) {
    if (p.posX < 0.0f && p.velX < 0.0f) p.posX = 0.0f, p.velX = -p.velX * m.mRest;
    if (p.posX > 1.0f && p.velX > 0.0f) p.posX = 1.0f, p.velX = -p.velX * m.mRest;
  }

  p.vz *= k;
  p.z = std::clamp(p.z + p.vz * dt, -1.1f, 3.0f);
  p.ang += p.spin * dt;
  p.spin *= std::exp(-dt / 1.5f);
  p.tilt += p.tspd * dt;
  p.tspd *= std::exp(-dt / 2.0f);
  p.life -= dt / (m.mLife * lifeS);
  if (p.posX < -0.2f || p.posX > 1.2f || p.posY < -0.2f || p.posY > 1.35f) p.life = 0.0f;
  p.life = std::max(p.life, 0.0f);
  return p;
}

// The draws a newborn takes from the debris hash, as the GPU computes them:
// hh = (h21(i, seed + 7), h21(i + 9, seed), h21(seed, 3 i), h21(0.7 seed, i + 11)) and the size
// spread's own draw h21(i + 13, 1.3 seed).
struct NewbornDraws {
  float hx = 0, hy = 0, hz = 0, hw = 0;
  float sizeDraw = 0;
};

// What a piece born away from a drip looks like in its birth frame, at candidate point (cx,
// cy): `bodyX`, `bodyY` the body velocity read there (uv/s, before the 1.6 gain), `outX`,
// `outY` the outward normal of the wide blur there.
inline DebrisPiece DebrisNewborn(float cx, float cy, float bodyX, float bodyY, float outX, float outY,
                                 const NewbornDraws& d, const debris::DebrisMaterial& m, float inertia,
                                 float aspect) {
  const float bvX = bodyX * 1.6f, bvY = bodyY * 1.6f;
  const float spd = std::hypot(bvX * aspect, bvY);
  const float strong = SmoothStep(0.15f, 1.2f, spd);
  DebrisPiece p;
  p.posX = cx, p.posY = cy;
  p.life = 1.0f;
  p.spawned = 1.0f;
  const float inheritedX = bvX * m.mInherit * inertia, inheritedY = bvY * m.mInherit * inertia;
  const float pop = m.mPop * (0.6f + 0.8f * d.hz) * (0.5f + strong) * inertia;
  p.velX = inheritedX + outX * pop / aspect + (d.hx - 0.5f) * 0.14f / aspect * (0.5f + strong);
  p.velY = inheritedY + outY * pop + (d.hy - 0.5f) * 0.14f * (0.5f + strong);
  p.vz = (d.hw - 0.5f) * 2.0f * (m.mPop * 1.8f + 0.15f) * (0.4f + strong) * inertia;
  p.grav = m.mG >= 0.0f && m.mG < 0.5f ? 0.02f + 0.12f * d.hx : m.mG * (0.8f + 0.4f * d.hx);
  p.spin = (d.hy - 0.5f) * 2.0f * m.mSpin * (0.5f + strong);
  p.tspd = (d.hz - 0.5f) * 2.0f * (m.mSpin * 1.2f + 0.4f) * (0.4f + strong);
  const float sMid = (m.mSizeMin + m.mSizeMax) * 0.5f;
  const float target = m.mSizeBy >= 0.0f ? m.mSizeMax : m.mSizeMin;
  p.size = (sMid + (target - sMid) * strong * std::fabs(m.mSizeBy)) * (0.65f + 0.7f * d.hz);
  p.size *= std::exp((d.sizeDraw - 0.5f) * 1.9f);
  p.size = std::clamp(p.size, 0.4f * m.mSizeMin, 2.0f * m.mSizeMax);
  // Light pieces are flung harder, heavy ones lag behind the body.
  const float massK = std::clamp(p.size / std::max(sMid, 1e-4f), 0.4f, 2.5f);
  const float lag = 0.7f + 0.6f * (d.hy * 5.3f - std::floor(d.hy * 5.3f));
  p.velX = (p.velX - inheritedX) / std::sqrt(massK) + inheritedX * lag;
  p.velY = (p.velY - inheritedY) / std::sqrt(massK) + inheritedY * lag;
  const float lifeDraw = d.hx * 7.31f + d.hw;
  p.lifeS = 0.6f + 0.8f * (lifeDraw - std::floor(lifeDraw));
  p.sd = d.hx * 97.0f;
  return p;
}

}  // namespace vyr::test
