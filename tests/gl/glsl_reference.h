/*
 * Pure inline float functions with no shared state, each tracking a shader formula in the same
 * operation order so float rounding matches closely. Value noise reads four Hash21 corners, and
 * Fbm2 sums five octaves of it, moving the point with Fbm2Step after each one. VNoiseComparable
 * and Fbm2Comparable visit exactly the corners and points those noises read, so a test can skip
 * inputs whose hashes sit near a wrap. SNoise is a 3D simplex noise, and Fbm3 sums four octaves of
 * it.
 */
#pragma once
// Single-precision C++ twins of the common library's hashes and noises, step for step, so
// GL tests can compare the shader against the formula.
#include <algorithm>
#include <cmath>

namespace vyr::test::ref {

struct V2 {
  float x, y;
};
struct V3 {
  float x, y, z;
};
struct V4 {
  float x, y, z, w;
};

// Always in [0,1) for finite input, including negatives: Fract(-0.25) is 0.75.
inline float Fract(float v) { return v - std::floor(v); }

// The library's smoothstep: a step at a for equal edges, ramping down for reversed ones.
inline float Smoothstep(float a, float b, float x) {
  float d = b - a;
  // Worked case: Smoothstep(0.2, 0.95, 0.575) gives t 0.5 and returns 0.5. With reversed edges,
  // Smoothstep(0.55, 0.15, 0.15) gives t 1 and returns 1.
  float t = std::fabs(d) < 1e-20f ? (x < a ? 0.0f : 1.0f) : std::fmin(std::fmax((x - a) / d, 0.0f), 1.0f);
  return t * t * (3.0f - 2.0f * t);
}
inline float Mix(float a, float b, float t) { return a + (b - a) * t; }

inline float Hash11(float p) {
  p = Fract(p * 0.1031f);
  p *= p + 33.33f;
  p *= p + p;
  return Fract(p);
}

inline float Hash21(V2 p) {
  // The first and third components use the same multiplier on x. The result passes through Fract,
  // so it lies in [0,1).
  V3 q{Fract(p.x * 0.1031f), Fract(p.y * 0.1031f), Fract(p.x * 0.1031f)};
  float d = q.x * (q.y + 33.33f) + q.y * (q.z + 33.33f) + q.z * (q.x + 33.33f);
  q = {q.x + d, q.y + d, q.z + d};
  return Fract((q.x + q.y) * q.z);
}

inline V2 Hash22(V2 p) {
  V3 q{Fract(p.x * 0.1031f), Fract(p.y * 0.1030f), Fract(p.x * 0.0973f)};
  float d = q.x * (q.y + 33.33f) + q.y * (q.z + 33.33f) + q.z * (q.x + 33.33f);
  q = {q.x + d, q.y + d, q.z + d};
  return {Fract((q.x + q.y) * q.z), Fract((q.x + q.z) * q.y)};
}

inline V3 Hash32(V2 p) {
  V3 q{Fract(p.x * 0.1031f), Fract(p.y * 0.1030f), Fract(p.x * 0.0973f)};
  // The dot product pairs q.y with q.x and q.z with itself, unlike Hash22. Keep that pairing
  // exactly, or the hashes no longer agree with the shader.
  float d = q.x * (q.y + 33.33f) + q.y * (q.x + 33.33f) + q.z * (q.z + 33.33f);
  q = {q.x + d, q.y + d, q.z + d};
  return {Fract((q.x + q.y) * q.z), Fract((q.x + q.z) * q.y), Fract((q.y + q.z) * q.x)};
}

inline float VNoise(V2 p) {
  V2 i{std::floor(p.x), std::floor(p.y)};
  V2 f{p.x - i.x, p.y - i.y};
  // f is in [0,1), so the cubic weights are in [0,1) too. The result blends the four corner hashes
  // and stays within their range.
  V2 u{f.x * f.x * (3 - 2 * f.x), f.y * f.y * (3 - 2 * f.y)};
  float a = Hash21(i), b = Hash21({i.x + 1, i.y}), c = Hash21({i.x, i.y + 1}), d = Hash21({i.x + 1, i.y + 1});
  return Mix(Mix(a, b, u.x), Mix(c, d, u.x), u.y);
}

// A hash within `margin` of 0 or 1 may wrap to the other end on another FPU; noise built on it
// then differs by a whole step. Tests compare noises only where no lattice hash is that close.
inline bool HashAwayFromWrap(float h, float margin = 0.01f) { return h > margin && h < 1.0f - margin; }

// Reads the same four lattice corners as VNoise, so a true result means none of its hashes can
// wrap.
inline bool VNoiseComparable(V2 p) {
  float x = std::floor(p.x), y = std::floor(p.y);
  return HashAwayFromWrap(Hash21({x, y})) && HashAwayFromWrap(Hash21({x + 1, y})) &&
         HashAwayFromWrap(Hash21({x, y + 1})) && HashAwayFromWrap(Hash21({x + 1, y + 1}));
}

inline V2 Fbm2Step(V2 p) {
  float c = std::cos(0.5f), sn = std::sin(0.5f);
  // Rotates by 0.5 radians, then scales and offsets. Fbm2 and Fbm2Comparable must share this step
  // to visit the same points.
  return {(c * p.x - sn * p.y) * 2.03f + 11.7f, (sn * p.x + c * p.y) * 2.03f + 11.7f};
}

inline bool Fbm2Comparable(V2 p) {
  // Checks each point before stepping, five times, matching the five octaves Fbm2 evaluates.
  for (int k = 0; k < 5; ++k, p = Fbm2Step(p)) {
    if (!VNoiseComparable(p)) return false;
  }
  return true;
}

inline float Fbm2(V2 p) {
  float s = 0, a = 0.5f;
  for (int k = 0; k < 5; ++k) {
    s += a * VNoise(p);
    p = Fbm2Step(p);
    a *= 0.5f;
  }
  // The amplitudes sum to 0.5+0.25+0.125+0.0625+0.03125 = 0.96875. Dividing by that keeps the
  // result in VNoise's [0,1) range.
  return s / 0.96875f;
}

// Wraps into [0,289): M289(300) is 11.
inline float M289(float x) { return x - std::floor(x * (1.0f / 289.0f)) * 289.0f; }
inline float Perm(float x) { return M289((x * 34.0f + 1.0f) * x); }
inline float Tis(float r) { return 1.79284291400159f - 0.85373472095314f * r; }
inline float Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline float Step(float edge, float x) { return x < edge ? 0.0f : 1.0f; }

inline float SNoise(V3 v) {
  float s = (v.x + v.y + v.z) * (1.0f / 3.0f);
  V3 i{std::floor(v.x + s), std::floor(v.y + s), std::floor(v.z + s)};
  float t = (i.x + i.y + i.z) * (1.0f / 6.0f);
  V3 x0{v.x - i.x + t, v.y - i.y + t, v.z - i.z + t};
  V3 g{Step(x0.y, x0.x), Step(x0.z, x0.y), Step(x0.x, x0.z)};
  V3 l{1 - g.x, 1 - g.y, 1 - g.z};
  V3 i1{std::min(g.x, l.z), std::min(g.y, l.x), std::min(g.z, l.y)};
  V3 i2{std::max(g.x, l.z), std::max(g.y, l.x), std::max(g.z, l.y)};
  const float c1 = 1.0f / 6.0f, c2 = 1.0f / 3.0f;
  V3 x1{x0.x - i1.x + c1, x0.y - i1.y + c1, x0.z - i1.z + c1};
  V3 x2{x0.x - i2.x + c2, x0.y - i2.y + c2, x0.z - i2.z + c2};
  V3 x3{x0.x - 0.5f, x0.y - 0.5f, x0.z - 0.5f};
  i = {M289(i.x), M289(i.y), M289(i.z)};
  // Per-axis offsets of the four simplex corners, in the order origin, i1, i2, far corner, which
  // is the order xs uses below.
  float iz[4] = {0, i1.z, i2.z, 1}, iy[4] = {0, i1.y, i2.y, 1}, ix[4] = {0, i1.x, i2.x, 1};
  float p[4];
  for (int k = 0; k < 4; ++k) p[k] = Perm(Perm(Perm(i.z + iz[k]) + i.y + iy[k]) + i.x + ix[k]);
  const float n = 0.142857142857f;
  V3 ns{2 * n, 0.5f * n - 1, n};
  float x[4], y[4], h[4];
  for (int k = 0; k < 4; ++k) {
    // n is about 1/7, so j is p reduced modulo 49. xa and ya then split j into two digits from 0
    // to 6.
    float j = p[k] - 49.0f * std::floor(p[k] * ns.z * ns.z);
    float xa = std::floor(j * ns.z);
    float ya = std::floor(j - 7.0f * xa);
    x[k] = xa * ns.x + ns.y;
    y[k] = ya * ns.x + ns.y;
    h[k] = 1 - std::fabs(x[k]) - std::fabs(y[k]);
  }
  float b0[4] = {x[0], x[1], y[0], y[1]}, b1[4] = {x[2], x[3], y[2], y[3]};
  float sh[4];
  for (int k = 0; k < 4; ++k) sh[k] = -Step(h[k], 0.0f);
  auto s0 = [&](int k) { return std::floor(b0[k]) * 2 + 1; };
  auto s1 = [&](int k) { return std::floor(b1[k]) * 2 + 1; };
  // a0 = b0.xzyw + s0.xzyw * sh.xxyy; a1 = b1.xzyw + s1.xzyw * sh.zzww
  float a0[4] = {b0[0] + s0(0) * sh[0], b0[2] + s0(2) * sh[0], b0[1] + s0(1) * sh[1], b0[3] + s0(3) * sh[1]};
  float a1[4] = {b1[0] + s1(0) * sh[2], b1[2] + s1(2) * sh[2], b1[1] + s1(1) * sh[3], b1[3] + s1(3) * sh[3]};
  V3 gr[4] = {{a0[0], a0[1], h[0]}, {a0[2], a0[3], h[1]}, {a1[0], a1[1], h[2]}, {a1[2], a1[3], h[3]}};
  V3 xs[4] = {x0, x1, x2, x3};
  float sum = 0;
  for (int k = 0; k < 4; ++k) {
    float norm = Tis(Dot(gr[k], gr[k]));
    V3 gk{gr[k].x * norm, gr[k].y * norm, gr[k].z * norm};
    // A corner adds nothing once its squared distance reaches 0.6.
    float m = std::max(0.6f - Dot(xs[k], xs[k]), 0.0f);
    m = m * m;
    sum += m * m * Dot(gk, xs[k]);
  }
  return 42.0f * sum;
}

inline float Fbm3(V3 p) {
  float s = 0, a = 0.5f;
  for (int k = 0; k < 4; ++k) {
    s += a * SNoise(p);
    p = {p.x * 2.02f + 5.1f, p.y * 2.02f + 1.7f, p.z * 2.02f + 9.3f};
    a *= 0.5f;
  }
  // The four amplitudes sum to 0.9375. The result is centred on 0.5.
  return 0.5f + 0.5f * s / 0.9375f;
}

}  // namespace vyr::test::ref
