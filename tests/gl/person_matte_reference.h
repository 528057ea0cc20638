/*
 * Computes on the CPU, one texel at a time, what the matte's GPU passes should produce, so tests
 * can compare the two. StatsStep reduces each block of picture pixels to guide statistics and a
 * probability, which it can steady against the previous frame's grid. MeanCoefficients box-filters
 * those statistics, solves the guided filter's per-texel line a·luma + b, and box-filters the
 * coefficients. GuidedAt then samples the coefficients bilinearly at one picture pixel and applies
 * them to that pixel's luma.
 */
#pragma once
// Plain C++ of the person matte's passes, for comparison with the GPU: one float per texel
// of each channel, rows bottom first, edges clamped as the targets' samplers clamp them.
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace vyr::test {

struct Grid {
  int width = 0;
  int height = 0;
  std::vector<std::array<float, 4>> texels;

  Grid() = default;
  // Sizes are multiplied in size_t, so large grids do not overflow int; every texel starts at
  // zero.
  Grid(int w, int h) : width(w), height(h), texels(size_t(w) * size_t(h), {0, 0, 0, 0}) {}
  // No clamping here, so x must be in 0..width-1 and y in 0..height-1.
  std::array<float, 4>& At(int x, int y) { return texels[size_t(y) * size_t(width) + size_t(x)]; }
  // Any coordinate, negative or too large, maps to the nearest edge texel; this needs width and
  // height of at least 1.
  const std::array<float, 4>& Clamped(int x, int y) const {
    x = std::clamp(x, 0, width - 1);
    y = std::clamp(y, 0, height - 1);
    return texels[size_t(y) * size_t(width) + size_t(x)];
  }
  // Bilinear at texture coordinates u, v in 0..1, as a linear sampler with clamp to edge.
  std::array<float, 4> Sample(float u, float v) const {
    // Texel centres sit at half-integers, so subtracting 0.5 gives a position between centres: u =
    // 0.5 on a width of 4 gives fx = 1.5, x0 = 1, tx = 0.5, an even mix of texels 1 and 2.
    const float fx = u * float(width) - 0.5f, fy = v * float(height) - 0.5f;
    // floor rather than truncation, so a point left of the first centre gets x0 = -1, which
    // Clamped maps to texel 0.
    const int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
    const float tx = fx - float(x0), ty = fy - float(y0);
    std::array<float, 4> out{};
    for (int c = 0; c < 4; ++c) {
      const float bottom = Clamped(x0, y0)[c] * (1 - tx) + Clamped(x0 + 1, y0)[c] * tx;
      const float top = Clamped(x0, y0 + 1)[c] * (1 - tx) + Clamped(x0 + 1, y0 + 1)[c] * tx;
      out[c] = bottom * (1 - ty) + top * ty;
    }
    return out;
  }
};

inline float GuideLuma(const std::array<float, 4>& rgba) {
  return 0.299f * rgba[0] + 0.587f * rgba[1] + 0.114f * rgba[2];
}

inline float Smoothstep(float e0, float e1, float x) {
  // For Smoothstep(0.02, 0.08, 0.05), t = 0.5 and the result is 0.5.
  const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

// The steadying step and the guide statistics, for a picture whose size is exactly 4 x 4
// pixels per grid texel, so every tap lands on a pixel centre.
inline Grid StatsStep(const Grid& picture, const Grid& network, const Grid* previous, float smoothing) {
  Grid out(network.width, network.height);
  // The ratio is taken from the widths alone and reused for rows: a 1024-wide picture on a
  // 256-wide grid gives blocks of 4.
  const int block = picture.width / network.width;
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      float sumI = 0, sumII = 0;
      for (int j = 0; j < block; ++j) {
        for (int i = 0; i < block; ++i) {
          const float I = GuideLuma(picture.Clamped(x * block + i, y * block + j));
          sumI += I;
          sumII += I * I;
        }
      }
      const float meanI = sumI / float(block * block), meanII = sumII / float(block * block);
      const float networkP = network.Clamped(x, y)[0];
      float p = networkP;
      // With no previous grid, the network's probability passes through unchanged.
      if (previous) {
        const auto& prev = previous->Clamped(x, y);
        // prev[0] and prev[1] hold the previous frame's mean luma and probability. A luma change
        // of 0.02 to 0.08 or a probability jump of 0.3 to 0.6 raises moving from 0 to 1.
        const float moving = std::max(Smoothstep(0.02f, 0.08f, std::fabs(meanI - prev[0])),
                                      Smoothstep(0.3f, 0.6f, std::fabs(networkP - prev[1])));
        // With smoothing 0, s is 0, so band is 0 and held equals networkP; still then equals
        // networkP too.
        const float s = std::sqrt(std::sqrt(smoothing));
        const float band = 0.25f * s;
        const float held = std::clamp(prev[1], networkP - band, networkP + band);
        // With smoothing 1, networkP 0.9 and a previous 0.5: band 0.25, held 0.65, still 0.65 +
        // 0.25·0.04 = 0.66, which becomes p when moving is 0.
        const float still = held + (networkP - held) * std::pow(0.04f, s);
        p = still + (networkP - still) * moving;
      }
      // These four products are what the guided filter needs once averaged: mean luma,
      // probability, mean luma squared and luma times probability.
      out.At(x, y) = {meanI, p, meanII, meanI * p};
    }
  }
  return out;
}

inline Grid BoxMean(const Grid& in, int radius, bool horizontal) {
  Grid out(in.width, in.height);
  for (int y = 0; y < in.height; ++y) {
    for (int x = 0; x < in.width; ++x) {
      std::array<float, 4> sum{};
      for (int k = -radius; k <= radius; ++k) {
        const auto& t = horizontal ? in.Clamped(x + k, y) : in.Clamped(x, y + k);
        for (int c = 0; c < 4; ++c) sum[c] += t[c];
      }
      for (int c = 0; c < 4; ++c) out.At(x, y)[c] = sum[c] / float(2 * radius + 1);
    }
  }
  return out;
}

inline Grid GuideCoefficients(const Grid& means, float epsilon) {
  Grid out(means.width, means.height);
  for (size_t i = 0; i < means.texels.size(); ++i) {
    const auto& m = means.texels[i];
    // Rounding can leave the mean of squares slightly below the squared mean, so the variance is
    // floored at zero.
    const float variance = std::max(m[2] - m[0] * m[0], 0.0f);
    // The slope is the covariance of luma and probability over the regularised variance. Flat luma
    // gives a = 0 and b = the mean probability.
    const float a = (m[3] - m[0] * m[1]) / (variance + epsilon);
    out.texels[i] = {a, m[1] - a * m[0], 0, 1};
  }
  return out;
}

inline Grid MeanCoefficients(const Grid& stats, int radius, float epsilon) {
  // A horizontal then a vertical pass gives the mean over a (2r+1)-square.
  const Grid means = BoxMean(BoxMean(stats, radius, true), radius, false);
  return BoxMean(BoxMean(GuideCoefficients(means, epsilon), radius, true), radius, false);
}

// The refined probability of one picture pixel.
inline float GuidedAt(const Grid& meanCoefficients, const Grid& picture, int x, int y) {
  // The pixel's centre in texture coordinates, so the coarser coefficient grid is interpolated
  // exactly as the GPU's linear sampler would do it.
  const float u = (float(x) + 0.5f) / float(picture.width), v = (float(y) + 0.5f) / float(picture.height);
  const auto ab = meanCoefficients.Sample(u, v);
  // The line can overshoot 0..1, so the result is clamped.
  return std::clamp(ab[0] * GuideLuma(picture.Clamped(x, y)) + ab[1], 0.0f, 1.0f);
}

}  // namespace vyr::test
