/*
 * Reproduces on the CPU, texel by texel, what the two stages of the body physics step and the
 * inertia pre-filter write. PhysicsStep estimates a local motion from how the mask field's signal
 * changed since the signal the spring texture carries in b and a. It blends that with a
 * mass-weighted ring of neighbour velocities and drives a damped spring with the resulting
 * acceleration. Its spring output stores this field's signal in b and a, so passing it as the next
 * call's spring closes the loop. InertiaStep then averages the physics texture's displacement.
 */
#pragma once
// CPU references of the body physics step (both halves) and the inertia pre-filter.
#include <algorithm>
#include <cmath>

#include "tests/gl/motion_reference.h"

namespace vyr::test {

// warm scales every written velocity and displacement, so 0 zeroes them; inertia scales how
// strongly acceleration pushes the spring.
struct PhysicsUniforms {
  float dt = 1.0f / 60.0f;
  float warm = 1;
  float inertia = 1;
};

struct PhysicsResult {
  CpuImage spring;   // what stage 0 writes
  CpuImage physics;  // what stage 1 writes
};

struct Vec2f {
  float x = 0, y = 0;
};

// One physics step. `field` is the mask field, `phys` and `spring` the current members of
// the physics and spring pairs (all one size).
inline PhysicsResult PhysicsStep(const CpuImage& field, const CpuImage& phys, const CpuImage& spring,
                                 const PhysicsUniforms& u) {
  const float k = 101.0f;
  // Damping for a ratio of 0.35, as 2·ζ·√k with k the stiffness.
  const float d = 2.0f * 0.35f * std::sqrt(k);
  PhysicsResult out{CpuImage(field.width, field.height), CpuImage(field.width, field.height)};
  float ex = 1.0f / float(field.width), ey = 1.0f / float(field.height);
  auto sig = [&](float s, float t) {
    Texel f = field.Sample(s, t);
    return 0.75f * f.g + 0.25f * f.a;
  };
  auto prevSig = [&](float s, float t) {
    Texel v = spring.Sample(s, t);
    return 0.75f * v.b + 0.25f * v.a;
  };
  for (int y = 0; y < field.height; ++y) {
    for (int x = 0; x < field.width; ++x) {
      float s = field.U(x), t = field.V(y);
      Texel F = field.Sample(s, t), P = phys.Sample(s, t), V = spring.Sample(s, t);

      float sxx = 0, sxy = 0, syy = 0, sxt = 0, syt = 0;
      for (int j = -2; j <= 2; ++j) {
        for (int i = -2; i <= 2; ++i) {
          float qs = s + float(i) * ex * 1.5f, qt = t + float(j) * ey * 1.5f;
          float gx = (sig(qs + ex, qt) - sig(qs - ex, qt)) / (2 * ex);
          float gy = (sig(qs, qt + ey) - sig(qs, qt - ey)) / (2 * ey);
          // The spring texture's b and a hold the previous step's field g and a, so this
          // difference is the signal's change over one step.
          float dtSig = (sig(qs, qt) - prevSig(qs, qt)) / u.dt;
          float w = std::exp(-float(i * i + j * j) * 0.25f);
          sxx += gx * gx * w;
          sxy += gx * gy * w;
          syy += gy * gy * w;
          sxt += gx * dtSig * w;
          syt += gy * dtSig * w;
        }
      }
      float tr = sxx + syy;
      // A ridge term that grows with the structure tensor's trace keeps the 2x2 system solvable in
      // flat regions; the next lines apply its inverse to minus the temporal terms.
      float lambda = 0.02f * tr + 0.001f;
      float det = (sxx + lambda) * (syy + lambda) - sxy * sxy;
      float inv = 1.0f / std::max(det, 1e-6f);
      Vec2f vn{-((syy + lambda) * sxt - sxy * syt) * inv, -((sxx + lambda) * syt - sxy * sxt) * inv};
      vn.x = std::clamp(vn.x, -4.0f, 4.0f);
      vn.y = std::clamp(vn.y, -4.0f, 4.0f);
      // Speeds below 0.03 are dropped and ones above 0.09 kept whole, so noise in textureless
      // regions adds no motion.
      float weak = SmoothStep(0.03f, 0.09f, std::hypot(vn.x, vn.y));
      vn.x *= weak, vn.y *= weak;
      // Confidence in the local estimate rises from 0 at trace 20 to 1 at trace 200.
      float c = SmoothStep(20.0f, 200.0f, tr) * u.warm;

      Vec2f nbr;
      float mSum = 0;
      for (int n = 0; n < 8; ++n) {
        float a = 6.2831853f * float(n) / 8.0f;
        float qs = s + std::cos(a) * ex * 2.5f, qt = t + std::sin(a) * ey * 2.5f;
        float m = 0.3f + field.Sample(qs, qt).g;
        Texel q = phys.Sample(qs, qt);
        nbr.x += q.r * m, nbr.y += q.g * m;
        mSum += m;
      }
      nbr.x /= mSum, nbr.y /= mSum;

      float inside = SmoothStep(0.3f, 0.7f, F.g);
      // Velocity decays at rate 4 outside the mask and 1.5 inside; at dt 1/60 that keeps about
      // 0.936 and 0.975 of it per step.
      float keep = std::exp(-u.dt * (4.0f + (1.5f - 4.0f) * inside));
      auto mix = [](float a, float b, float w) { return a + (b - a) * w; };
      Vec2f vel{mix(mix(nbr.x, P.r, 0.35f) * keep, vn.x, 0.6f * c) * u.warm,
                mix(mix(nbr.y, P.g, 0.35f) * keep, vn.y, 0.6f * c) * u.warm};
      Vec2f acc{std::clamp((vel.x - P.r) / u.dt, -6.0f, 6.0f), std::clamp((vel.y - P.g) / u.dt, -6.0f, 6.0f)};
      // Semi-implicit Euler: the new spring velocity moves the displacement below, and the
      // acceleration, clamped to ±6, kicks the spring against the motion.
      Vec2f sv{V.r + (-k * P.b - d * V.r - 3.0f * u.inertia * acc.x) * u.dt,
               V.g + (-k * P.a - d * V.g - 3.0f * u.inertia * acc.y) * u.dt};
      Vec2f D{std::clamp(P.b + sv.x * u.dt, -0.08f, 0.08f), std::clamp(P.a + sv.y * u.dt, -0.08f, 0.08f)};

      out.spring.Put(x, y, {sv.x * u.warm, sv.y * u.warm, F.g, F.a});
      out.physics.Put(x, y, {vel.x, vel.y, D.x * u.warm, D.y * u.warm});
    }
  }
  return out;
}

// The inertia pre-filter: 9 golden-angle taps of the displacement, the centre counted twice.
inline CpuImage InertiaStep(const CpuImage& phys, float aspYX) {
  CpuImage out(phys.width, phys.height);
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      float s = out.U(x), t = out.V(y);
      float sumX = 0, sumY = 0, weights = 0;
      for (int n = 0; n < 9; ++n) {
        // Golden-angle taps on radius 0.04·√(n/8), so the eighth tap reaches 0.04; the centre
        // weighs 2 of the total 10, and aspYX scales only the horizontal offset.
        float a = 2.39996f * float(n);
        float r = n == 0 ? 0.0f : 0.04f * std::sqrt(float(n) / 8.0f);
        float w = n == 0 ? 2.0f : 1.0f;
        Texel p = phys.Sample(std::clamp(s + std::cos(a) * r * aspYX, 0.0f, 1.0f),
                              std::clamp(t + std::sin(a) * r, 0.0f, 1.0f));
        sumX += w * p.b, sumY += w * p.a;
        weights += w;
      }
      out.Put(x, y, {sumX / weights, sumY / weights, 0, 1});
    }
  }
  return out;
}

}  // namespace vyr::test
