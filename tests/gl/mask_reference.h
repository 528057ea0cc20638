#pragma once
// CPU references of the mask field steps (input stabiliser, mask, field blur, field
// stabiliser), on the CpuImage shared with the other field-pass references.
#include <algorithm>
#include <cmath>

#include "tests/gl/motion_reference.h"

namespace vyr::test {

inline float Mix(float a, float b, float t) { return a + (b - a) * t; }

// One input stabiliser step on images of one size; `prev` is the pair's current member.
inline CpuImage InputStabiliserStep(const CpuImage& input, const CpuImage& prev, float amin, float warm) {
  CpuImage out(prev.width, prev.height);
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      Texel c = input.At(x, y), p = prev.At(x, y);
      float k = std::clamp(amin + SmoothStep(0.1f, 0.45f, std::fabs(c.a - p.a)), 0.0f, 1.0f);
      float a = warm > 0.5f ? Mix(p.a, c.a, k) : c.a;
      Texel straight = c.a > 0.02f ? c * (1.0f / c.a) : (p.a > 0.001f ? p * (1.0f / p.a) : Texel{});
      out.Put(x, y, {straight.r * a, straight.g * a, straight.b * a, a});
    }
  }
  return out;
}

struct MaskUniforms {
  float maxU = 1, maxV = 1;
  float maskMode = 0;
  float lumaKey = 0.12f;
};

// The mask pass onto a field of fieldWidth x fieldHeight.
inline CpuImage MaskStep(const CpuImage& input, int fieldWidth, int fieldHeight, const MaskUniforms& u) {
  CpuImage out(fieldWidth, fieldHeight);
  float ox = 0.25f / float(fieldWidth), oy = 0.25f / float(fieldHeight);
  int mode = int(u.maskMode + 0.5f);
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      float m = 0, l = 0;
      const float taps[4][2] = {{-ox, -oy}, {ox, -oy}, {-ox, oy}, {ox, oy}};
      for (const auto& tap : taps) {
        float s = std::clamp(out.U(x) + tap[0], 0.0f, 1.0f) * u.maxU;
        float t = std::clamp(out.V(y) + tap[1], 0.0f, 1.0f) * u.maxV;
        Texel c = input.Sample(s, t);
        float luma = c.a > 1e-4f ? Luma(c * (1.0f / c.a)) : 0.0f;
        float coverage = 1.0f;
        if (mode == 0) coverage = c.a;
        if (mode == 1) coverage = c.a >= 1e-4f ? SmoothStep(u.lumaKey - 0.04f, u.lumaKey + 0.04f, luma) : 0.0f;
        m += coverage;
        l += luma * c.a;
      }
      out.Put(x, y, {m / 4, 0, 0, l / 4});
    }
  }
  return out;
}

// One direction of the field blur; dir in texture coordinates, passIndex 0 horizontal.
inline CpuImage FieldBlurStep(const CpuImage& src, float dirX, float dirY, float passIndex) {
  bool horizontal = passIndex < 0.5f;
  CpuImage out(src.width, src.height);
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      float s = out.U(x), t = out.V(y);
      Texel c = src.Sample(s, t);
      float smallSum = 0, smallWeight = 0, wideSum = 0, wideWeight = 0;
      for (int i = -4; i <= 4; ++i) {
        float w = std::exp(-float(i * i) / 8.0f);
        Texel v = src.Sample(s + dirX * float(i), t + dirY * float(i));
        smallSum += w * (horizontal ? v.r : v.g);
        smallWeight += w;
      }
      for (int i = -7; i <= 7; ++i) {
        float w = std::exp(-float(i * i) / 32.0f);
        Texel v = src.Sample(s + dirX * float(i) * 3.0f, t + dirY * float(i) * 3.0f);
        wideSum += w * (horizontal ? v.r : v.b);
        wideWeight += w;
      }
      out.Put(x, y, {c.r, smallSum / smallWeight, wideSum / wideWeight, c.a});
    }
  }
  return out;
}

// One field stabiliser step on fields of one size; `prev` is the pair's current member.
inline CpuImage FieldStabiliserStep(const CpuImage& current, const CpuImage& prev, float amin, float warm) {
  CpuImage out(prev.width, prev.height);
  for (size_t i = 0; i < out.texels.size(); ++i) {
    float c = current.texels[i], p = prev.texels[i];
    float t = std::clamp(amin + SmoothStep(0.06f, 0.35f, std::fabs(c - p)), 0.0f, 1.0f);
    out.texels[i] = warm > 0.5f ? Mix(p, c, t) : c;
  }
  return out;
}

}  // namespace vyr::test
