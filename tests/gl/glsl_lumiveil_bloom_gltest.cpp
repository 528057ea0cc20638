// The light-body look's bloom, drawn by its composed main program over a memory of a few
// compact spots: twelve taps on two rings around each pixel, scaled by "Glow".
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "glsl/kLumiveilLook.h"
#include "tests/gl/glsl_case_fixture.h"
#include "tests/gl/motion_reference.h"

namespace vyr::test {
namespace {

constexpr int kWidth = 320, kHeight = 180;        // render size
constexpr int kMemoryW = 160, kMemoryH = 90;      // memory at half size
constexpr float kAspect = float(kWidth) / float(kHeight);
constexpr float kSpotRadius = 3.0f / kMemoryH;    // frame heights
constexpr float kInnerRing = 0.012f, kOuterRing = 0.03f;

struct Spot {
  float u, v;
  std::array<float, 3> colour;  // straight
};
const Spot kSpots[] = {{0.3f, 0.5f, {0.9f, 0.5f, 0.2f}}, {0.7f, 0.3f, {0.2f, 0.6f, 1.0f}}, {0.02f, 0.9f, {1, 1, 1}}};

// Spots of coverage (1 - (d / R)^2)^2: smooth, and empty beyond R.
CpuImage SpotMemory() {
  CpuImage memory(kMemoryW, kMemoryH);
  for (int y = 0; y < kMemoryH; ++y) {
    for (int x = 0; x < kMemoryW; ++x) {
      Texel t;
      for (const Spot& s : kSpots) {
        const float d = std::hypot((memory.U(x) - s.u) * kAspect, memory.V(y) - s.v) / kSpotRadius;
        const float a = d < 1.0f ? (1 - d * d) * (1 - d * d) : 0.0f;
        t = t + Texel{s.colour[0] * a, s.colour[1] * a, s.colour[2] * a, a};
      }
      memory.Put(x, y, t);
    }
  }
  return memory;
}

// Distance in frame heights from uv to the nearest spot centre.
float SpotDistance(float u, float v) {
  float nearest = 1e9f;
  for (const Spot& s : kSpots) nearest = std::min(nearest, std::hypot((u - s.u) * kAspect, v - s.v));
  return nearest;
}

std::array<float, 4> Expected(const CpuImage& memory, float u, float v, float glow) {
  auto at = [&](float x, float y) { return memory.Sample(std::clamp(x, 0.0f, 1.0f), std::clamp(y, 0.0f, 1.0f)); };
  const Texel body = at(u, v);
  Texel bloom;
  for (int i = 0; i < 12; ++i) {
    const float angle = float(i) * 0.5236f, r = i % 2 == 0 ? kInnerRing : kOuterRing;
    bloom = bloom + at(u + std::cos(angle) * r / kAspect, v + std::sin(angle) * r);
  }
  bloom = bloom * (1.0f / 12.0f);
  const float col[3] = {body.r + bloom.r * glow, body.g + bloom.g * glow, body.b + bloom.b * glow};
  const float al = std::clamp(body.a + bloom.a * glow * 0.8f, 0.0f, 1.0f);
  std::array<float, 4> out{0, 0, 0, al};
  for (int c = 0; c < 3; ++c) out[size_t(c)] = std::clamp(col[c] / std::max(al, 0.001f), 0.0f, 1.0f) * al;
  return out;
}

class GlslLumiveilBloomGLTest : public GlslProgramGLTest {
 protected:
  FloatImage Draw(float glow) {
    runner.SetFloat("Glow", glow);
    compose::ComposeFeatures features;  // as the plugin builds the look
    features.relief = true;
    features.motionParameters = true;
    return DrawMain(vyr::glsl::kLumiveilLook, features, kWidth, kHeight);
  }
};

TEST_F(GlslLumiveilBloomGLTest, GlowSpreadsTheMemoryOverTwoRingsInProportion) {
  const CpuImage memory = SpotMemory();
  FloatImage upload(kMemoryW, kMemoryH);
  upload.rgba = memory.texels;
  runner.SetTexture("stateTex", 8, upload);
  runner.SetTexture("inputTexture", 0, FloatImage(4, 4, {0, 0, 0, 0}));
  runner.SetFloat("Bg", 0);  // no sky: the coverage is the body's and the bloom's
  runner.SetFloat("Mix", 1);
  runner.SetFloat("Stars", 0.5f);
  // A filtered read blends texels up to a diagonal of a memory texel away.
  const float blend = 1.5f / kMemoryH;
  const float reach = kOuterRing + kSpotRadius + blend;
  std::vector<double> halo;  // coverage summed outside the spots, per "Glow"
  const float glows[] = {0.0f, 0.8f, 1.5f};
  for (float glow : glows) {
    SCOPED_TRACE(glow);
    const FloatImage out = Draw(glow);
    float worst = 0;
    double sum = 0;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const float u = (x + 0.5f) / kWidth, v = (y + 0.5f) / kHeight;
        const Rgba got = out.At(x, y);
        const std::array<float, 4> want = Expected(memory, u, v, glow);
        for (int c = 0; c < 4; ++c) worst = std::max(worst, std::fabs(got[size_t(c)] - want[size_t(c)]));
        const float d = SpotDistance(u, v);
        if (d > reach) {
          ASSERT_EQ(got[3], 0.0f) << "beyond the outer ring at " << x << ", " << y;
        }
        if (d > kSpotRadius + blend) sum += got[3];
      }
    }
    // Thirteen filtered reads, each off the exact blend by at most 1/512 of a texel step
    // (under 0.2 between texels of these spots).
    EXPECT_LT(worst, 2e-3f);
    halo.push_back(sum);
  }
  // Outside the spots only the bloom shows: none at "Glow" 0, then in proportion to it (no
  // pixel there comes near full coverage).
  EXPECT_EQ(halo[0], 0.0);
  EXPECT_GT(halo[1], 1.0);
  EXPECT_NEAR(halo[2] / halo[1], 1.5 / 0.8, 1e-3);
}

}  // namespace
}  // namespace vyr::test
