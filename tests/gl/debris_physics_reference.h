#pragma once
// CPU reference of one debris step of a live piece (a piece whose life is above 0), written
// from the step as the design states it, with its mends: the body collision tests the time
// lived (life factor included), a resting piece settles below 0.06 + mRest * grav * dt, and
// braking and lying flat happen whenever the piece is pushed up to the floor.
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

}  // namespace vyr::test
