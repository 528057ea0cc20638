#pragma once
// CPU references of the motion field and motion reveal steps, plus the small float image
// with GL_LINEAR / clamp-to-edge sampling that the field-pass references share.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace vyr::test {

struct Texel {
  float r = 0, g = 0, b = 0, a = 0;
};

inline Texel operator+(Texel x, Texel y) { return {x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a}; }
inline Texel operator*(Texel x, float s) { return {x.r * s, x.g * s, x.b * s, x.a * s}; }

// RGBA float texels, rows bottom first (the layout of ReadTarget / UploadTarget).
struct CpuImage {
  int width = 0;
  int height = 0;
  std::vector<float> texels;

  CpuImage() = default;
  CpuImage(int w, int h) : width(w), height(h), texels(size_t(w) * h * 4, 0.0f) {}
  CpuImage(int w, int h, std::vector<float> data) : width(w), height(h), texels(std::move(data)) {}

  Texel At(int x, int y) const {
    x = std::clamp(x, 0, width - 1);
    y = std::clamp(y, 0, height - 1);
    const float* t = &texels[(size_t(y) * width + x) * 4];
    return {t[0], t[1], t[2], t[3]};
  }
  void Put(int x, int y, Texel t) {
    float* d = &texels[(size_t(y) * width + x) * 4];
    d[0] = t.r, d[1] = t.g, d[2] = t.b, d[3] = t.a;
  }
  // Texture coordinate of texel (x, y)'s centre, the uv a full-screen pass sees there.
  float U(int x) const { return (float(x) + 0.5f) / float(width); }
  float V(int y) const { return (float(y) + 0.5f) / float(height); }

  // GL_LINEAR with GL_CLAMP_TO_EDGE at texture coordinate (u, v).
  Texel Sample(float u, float v) const {
    float x = u * float(width) - 0.5f;
    float y = v * float(height) - 0.5f;
    float x0 = std::floor(x), y0 = std::floor(y);
    float fx = x - x0, fy = y - y0;
    int ix = int(x0), iy = int(y0);
    Texel bottom = At(ix, iy) * (1 - fx) + At(ix + 1, iy) * fx;
    Texel top = At(ix, iy + 1) * (1 - fx) + At(ix + 1, iy + 1) * fx;
    return bottom * (1 - fy) + top * fy;
  }
};

inline float Luma(const Texel& c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; }

inline float SmoothStep(float e0, float e1, float x) {
  float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

// What a GL_RGBA8 target stores for a value (round to nearest).
inline float StoreUnorm8(float v) { return std::round(std::clamp(v, 0.0f, 1.0f) * 255.0f) / 255.0f; }

struct MotionUniforms {
  float maxU = 1, maxV = 1;
  float sens = 0.6f;
  float decay = 0.92f;
  float warm = 1;
};

// One motion field step: `prev` is the motion field pair's current member, the result is
// what the pass writes (before 16-bit float storage).
inline CpuImage MotionStep(const CpuImage& input, const CpuImage& prev, const MotionUniforms& u) {
  CpuImage out(prev.width, prev.height);
  float ex = 1.0f / float(prev.width), ey = 1.0f / float(prev.height);
  float ox = ex * 0.25f, oy = ey * 0.25f;
  auto lumaAt = [&](float x, float y) {
    return Luma(input.Sample(std::clamp(x, 0.0f, 1.0f) * u.maxU, std::clamp(y, 0.0f, 1.0f) * u.maxV));
  };
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      float s = out.U(x), t = out.V(y);
      float lc = 0.25f * (lumaAt(s - ox, t - oy) + lumaAt(s + ox, t - oy) + lumaAt(s - ox, t + oy) +
                          lumaAt(s + ox, t + oy));
      Texel p = prev.Sample(s, t);
      float thr = 0.14f + (0.012f - 0.14f) * u.sens;
      float raw = SmoothStep(thr, thr * 2.5f + 0.02f, std::fabs(lc - p.b)) * u.warm;
      float nb = 0.25f * (prev.Sample(s + ex, t).r + prev.Sample(s - ex, t).r + prev.Sample(s, t + ey).r +
                          prev.Sample(s, t - ey).r);
      float hist = std::max(raw, (p.r + (nb - p.r) * 0.5f) * u.decay);
      out.Put(x, y, {hist, raw, lc, 1});
    }
  }
  return out;
}

struct RevealUniforms {
  float thr = 0.074f;
  float decay = 0.92f;
  float warm = 1;
  uint32_t ditherSeed = 0;
};

// The reveal's dither for the pixel (x, y) (GL rows), as the shader computes it.
inline float RevealDither(uint32_t x, uint32_t y, uint32_t seed) {
  uint32_t h = x * 1973u + y * 9277u + seed * 26699u;
  h = (h ^ (h >> 16)) * 0x7feb352du;
  h = (h ^ (h >> 15)) * 0x846ca68bu;
  h ^= h >> 16;
  return float(h >> 8) / 16777216.0f;
}

// One motion reveal step on stabilised frames of one size; `hist` is the reveal pair's
// current member. The result is what the 8-bit target holds afterwards.
inline CpuImage RevealStep(const CpuImage& cur, const CpuImage& prev, const CpuImage& hist,
                           const RevealUniforms& u) {
  CpuImage out(cur.width, cur.height);
  float ex = 1.0f / float(cur.width), ey = 1.0f / float(cur.height);
  auto rawAt = [&](float s, float t) {
    Texel c = cur.Sample(s, t), p = prev.Sample(s, t);
    float change = std::max(std::fabs(Luma(c) - Luma(p)), 0.8f * std::fabs(c.a - p.a));
    return change >= u.thr ? 1.0f : 0.0f;
  };
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      float s = out.U(x), t = out.V(y);
      float n = 0;
      for (int j = -1; j <= 1; ++j)
        for (int i = -1; i <= 1; ++i) n += rawAt(s + float(i) * ex, t + float(j) * ey);
      float raw = SmoothStep(2.5f, 5.0f, n) * u.warm;
      float hb = 0.5f * hist.Sample(s, t).r + 0.125f * (hist.Sample(s + 2 * ex, t).r + hist.Sample(s - 2 * ex, t).r +
                                                        hist.Sample(s, t + 2 * ey).r + hist.Sample(s, t - 2 * ey).r);
      float trail = std::floor(hb * u.decay * 255.0f + RevealDither(uint32_t(x), uint32_t(y), u.ditherSeed)) / 255.0f;
      out.Put(x, y, {StoreUnorm8(std::max(raw, trail)), StoreUnorm8(raw), 0, 1});
    }
  }
  return out;
}

}  // namespace vyr::test
