// The light-body look end to end through plugMain: what a VJ sees with the built-in
// performer at a small size.
#include <algorithm>
#include <cmath>
#include <vector>

#include "tests/hosttests/pipeline_host_fixture.h"

namespace vyr::test {
namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 90;
// The output is half float: one 8-bit step plus the half-float spacing near 1.
constexpr float kOneByteStep = 1.0f / 255.0f + 1.0f / 1024.0f;

// The performer's alpha at `seconds`, top row first.
std::vector<float> PerformerAlpha(double seconds) {
  std::vector<uint8_t> rgba;
  host::RenderPerformer(seconds, kWidth, kHeight, &rgba);
  std::vector<float> alpha(size_t(kWidth) * kHeight);
  for (size_t i = 0; i < alpha.size(); ++i) alpha[i] = rgba[i * 4 + 3] / 255.0f;
  return alpha;
}

std::vector<float> PerformerPixels(double seconds) {
  std::vector<uint8_t> rgba;
  host::RenderPerformer(seconds, kWidth, kHeight, &rgba);
  std::vector<float> pixels(rgba.size());
  for (size_t i = 0; i < rgba.size(); ++i) pixels[i] = rgba[i] / 255.0f;
  return pixels;
}

// Pixels whose distance (chessboard) to a pixel with `inside` true is at most `radius`.
std::vector<bool> Dilate(const std::vector<bool>& inside, int radius) {
  std::vector<bool> out(inside.size(), false);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      if (!inside[size_t(y) * kWidth + x]) continue;
      for (int dy = -radius; dy <= radius; ++dy) {
        for (int dx = -radius; dx <= radius; ++dx) {
          int u = x + dx, v = y + dy;
          if (u >= 0 && v >= 0 && u < kWidth && v < kHeight) out[size_t(v) * kWidth + u] = true;
        }
      }
    }
  }
  return out;
}

float Luma(const float* p) { return 0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2]; }

struct MeanColour {
  double rgb[3] = {0, 0, 0};
  int count = 0;
  void Add(const float* p) {
    for (int c = 0; c < 3; ++c) rgb[c] += p[c];
    ++count;
  }
  double Channel(int c) const { return count ? rgb[c] / count : 0.0; }
};

class PipelineLookGLTest : public PipelineHostGLTest {
 protected:
  void SetUp() override {
    PipelineHostGLTest::SetUp();
    MakeFrame(kWidth, kHeight);
  }

  // Renders frames 0 .. count-1 of the walking performer; returns the last output.
  Picture Walk(FFInstanceID instance, int count, int first = 0) {
    Picture last;
    for (int f = first; f < first + count; ++f) last = RenderPerformerFrame(instance, FrameTime(f));
    return last;
  }

  // Mean colour of the body at frame `frame`: well inside the performer's alpha.
  MeanColour BodyColour(const Picture& out, int frame) {
    std::vector<float> alpha = PerformerAlpha(FrameTime(frame));
    MeanColour mean;
    for (size_t i = 0; i < alpha.size(); ++i) {
      if (alpha[i] > 0.95f) mean.Add(&out.rgba[i * 4]);
    }
    return mean;
  }
};

// Frames 0..last of the walking performer; pixels of frame `last` split by the performer's
// alpha there: the outline (body pixels next to the outside), the inner body (3 pixels
// in) and the sky (beyond the reach of bloom and trails).
struct BodyRegions {
  std::vector<bool> body, edge, inner, sky;
};

BodyRegions RegionsAt(int frame) {
  std::vector<float> alpha = PerformerAlpha(FrameTime(frame));
  BodyRegions r;
  std::vector<bool> outside(alpha.size());
  r.body.resize(alpha.size());
  for (size_t i = 0; i < alpha.size(); ++i) {
    r.body[i] = alpha[i] > 0.5f;
    outside[i] = !r.body[i];
  }
  const std::vector<bool> nearBody = Dilate(r.body, 12);  // bloom and trails reach about this far
  const std::vector<bool> nearOutside = Dilate(outside, 1);
  const std::vector<bool> nearOutside3 = Dilate(outside, 3);
  r.edge.resize(alpha.size());
  r.inner.resize(alpha.size());
  r.sky.resize(alpha.size());
  for (size_t i = 0; i < alpha.size(); ++i) {
    r.edge[i] = r.body[i] && nearOutside[i];
    r.inner[i] = r.body[i] && !nearOutside3[i];
    r.sky[i] = !nearBody[i];
  }
  return r;
}

MeanColour MeanOver(const Picture& out, const std::vector<bool>& where) {
  MeanColour mean;
  for (size_t i = 0; i < where.size(); ++i) {
    if (where[i]) mean.Add(&out.rgba[i * 4]);
  }
  return mean;
}

// How far a colour leans to magenta: the rim colour of "Magenta Yellow" (1, 0.1, 0.75),
// against its yellow main and blue shadow colours.
double Magenta(const MeanColour& c) { return std::min(c.Channel(0), c.Channel(2)) - c.Channel(1); }

constexpr int kWarmFrame = 8;

TEST_F(PipelineLookGLTest, DefaultsGiveAnOpaqueBlueGreenBodyUnderASparselyStarredDarkSky) {
  FFInstanceID instance = Instantiate();
  const Picture out = Walk(instance, kWarmFrame + 1);
  const BodyRegions regions = RegionsAt(kWarmFrame);

  for (size_t i = 0; i < out.rgba.size(); i += 4) {
    ASSERT_EQ(out.rgba[i + 3], 1.0f) << "pixel " << i / 4 << ": \"Bg\" 1 makes every pixel opaque";
    // Every colour of "Blue Green", its highlights, sparkle and the stars has red <= green.
    ASSERT_LE(out.rgba[i], out.rgba[i + 1] + kOneByteStep) << "pixel " << i / 4;
  }
  const MeanColour body = MeanOver(out, regions.body);
  EXPECT_GT(body.Channel(1), 0.4) << "a bright body";
  EXPECT_GT(body.Channel(1), body.Channel(0) + 0.2);
  EXPECT_GT(body.Channel(2), body.Channel(0) + 0.2);

  int stars = 0, skyPixels = 0;
  MeanColour sky;
  for (size_t i = 0; i < regions.sky.size(); ++i) {
    if (!regions.sky[i]) continue;
    ++skyPixels;
    const float* p = &out.rgba[i * 4];
    if (Luma(p) > 0.15f) {
      ++stars;
    } else {
      sky.Add(p);
    }
  }
  ASSERT_GT(skyPixels, kWidth * kHeight / 2);
  EXPECT_LT(sky.Channel(0) + sky.Channel(1) + sky.Channel(2), 0.1) << "a dark sky";
  // One 2 x 2 cell in 400 holds a star at "Stars" 0.5 (about 1 % of pixels).
  EXPECT_GT(stars, 0);
  EXPECT_LT(stars, skyPixels / 40);
}

TEST_F(PipelineLookGLTest, PaletteTurnsTheBodyWarmWithAMagentaRim) {
  FFInstanceID instance = Instantiate();
  Set(instance, "Palette", 1.0f);  // "Magenta Yellow"
  const Picture out = Walk(instance, kWarmFrame + 1);
  const BodyRegions regions = RegionsAt(kWarmFrame);
  const MeanColour inner = MeanOver(out, regions.inner);
  const MeanColour edge = MeanOver(out, regions.edge);
  ASSERT_GT(inner.count, 50);
  EXPECT_GT(inner.Channel(0), inner.Channel(2) + 0.3) << "a yellow body";
  EXPECT_GT(inner.Channel(1), inner.Channel(2) + 0.3);
  EXPECT_GT(Magenta(edge), Magenta(inner) + 0.2) << "the rim colour lies along the outline";
}

TEST_F(PipelineLookGLTest, CycleFollowsTheBarsInsteadOfThePalette) {
  struct Run {
    float palette;
    float cycle;
    float barPhase;
  };
  // At "Cycle" 1 the palette steps every half bar: phase 0.75 shows "Magenta Yellow".
  const Run runs[] = {{1.0f, 0.0f, 0.75f}, {0.0f, 1.0f, 0.75f}, {0.0f, 0.0f, 0.25f}, {3.0f, 1.0f, 0.25f}};
  std::vector<Picture> outputs;
  for (const Run& run : runs) {
    FFInstanceID instance = Instantiate();
    Set(instance, "Palette", run.palette);
    Set(instance, "Cycle", run.cycle);
    ASSERT_TRUE(driver_.SetBeatInfo(instance, 120.0f, run.barPhase));
    outputs.push_back(Walk(instance, 4));
    Deinstantiate(instance);
  }
  EXPECT_EQ(outputs[0].rgba, outputs[1].rgba) << "Cycle 1 at phase 0.75 equals \"Magenta Yellow\"";
  EXPECT_EQ(outputs[2].rgba, outputs[3].rgba) << "Cycle 1 at phase 0.25 equals \"Blue Green\"";
  EXPECT_NE(outputs[0].rgba, outputs[2].rgba);
}

TEST_F(PipelineLookGLTest, TrailsOfMovingLimbsFadeAndRise) {
  // Light outside the current body (beyond the bloom's reach), with and without trails.
  auto trailLight = [&](float trail, std::vector<Picture>* afterwards) {
    FFInstanceID instance = Instantiate();
    Set(instance, "Trail", trail);
    Set(instance, "Bg", 0.0f);  // no sky or stars: only the body, its bloom and its trails
    const Picture out = Walk(instance, kWarmFrame + 1);
    const std::vector<bool> reach = Dilate(RegionsAt(kWarmFrame).body, 4);
    double light = 0;
    for (size_t i = 0; i < reach.size(); ++i) {
      if (!reach[i]) light += out.rgba[i * 4 + 3];
    }
    if (afterwards) {
      // The performer leaves: what remains is the memory.
      frame_.UploadInput(std::vector<uint8_t>(size_t(kWidth) * kHeight * 4, 0));
      for (int f = kWarmFrame + 1; f <= kWarmFrame + 13; ++f) {
        EXPECT_TRUE(Process(instance, FrameTime(f)));
        afterwards->push_back(Output());
      }
    }
    Deinstantiate(instance);
    return light;
  };
  std::vector<Picture> afterwards;
  const double withTrails = trailLight(1.5f, &afterwards);
  const double without = trailLight(0.0f, nullptr);
  EXPECT_GT(withTrails, 3.0 * without + 5.0) << "trails " << withTrails << ", without " << without;

  // Alpha-weighted height (rows from the bottom) and amount of the remaining light.
  auto centroid = [](const Picture& p, double* total) {
    double sum = 0, weighted = 0;
    for (int y = 0; y < p.height; ++y) {
      for (int x = 0; x < p.width; ++x) {
        const double a = p.At(x, y)[3];
        sum += a;
        weighted += a * (p.height - 1 - y);
      }
    }
    *total = sum;
    return weighted / std::max(sum, 1e-9);
  };
  double firstTotal = 0, lastTotal = 0;
  const double firstHeight = centroid(afterwards[1], &firstTotal);
  const double lastHeight = centroid(afterwards.back(), &lastTotal);
  // 12 frames at 30 fps rise 12 x 0.0015 of the height: 1.6 pixels here.
  EXPECT_GT(lastHeight, firstHeight + 1.0) << firstHeight << " -> " << lastHeight;
  EXPECT_LT(lastTotal, firstTotal * 0.9) << "the trails fade";
  EXPECT_GT(lastTotal, 1.0) << "but \"Trail\" 1.5 still holds light";
}

// The output shows the input: every channel within one 8-bit step, except that the input
// stabiliser keeps no colour of its own for nearly transparent pixels (alpha up to 0.02):
// those keep their alpha and may lose their colour, which stays premultiplied.
void ExpectShowsInput(const Picture& out, const std::vector<float>& input, const char* what) {
  int faults = 0;
  for (size_t i = 0; i < input.size() && faults < 5; i += 4) {
    const bool faint = input[i + 3] <= 0.02f;
    for (int c = 0; c < 4; ++c) {
      const bool ok = (faint && c < 3) ? out.rgba[i + c] <= out.rgba[i + 3] + kOneByteStep
                                       : std::fabs(out.rgba[i + c] - input[i + c]) <= kOneByteStep;
      if (!ok) {
        ADD_FAILURE() << what << ": pixel " << i / 4 << " channel " << c << " is " << out.rgba[i + c]
                      << ", the input " << input[i + c];
        ++faults;
      }
    }
  }
}

TEST_F(PipelineLookGLTest, MixZeroReturnsTheInputWhateverTheLook) {
  struct Setting {
    const char* name;
    float value;
  };
  struct Case {
    const char* what;
    bool walking;
    std::vector<Setting> settings;
  };
  const Case cases[] = {
      {"walking, no edge smoothing", true, {{"Edge_Smooth", 0.0f}}},
      {"walking, another look",
       true,
       {{"Edge_Smooth", 0.0f}, {"Palette", 4.0f}, {"Glow", 1.5f}, {"Volume_3D", 0.8f}, {"Bg", 0.0f}}},
      {"still, edge smoothing on", false, {}},
  };
  for (const Case& c : cases) {
    FFInstanceID instance = Instantiate();
    Set(instance, "Mix", 0.0f);
    for (const Setting& s : c.settings) Set(instance, s.name, s.value);
    Picture out;
    for (int f = 0; f < 4; ++f) {
      ShowPerformer(FrameTime(c.walking ? f : 0));
      ASSERT_TRUE(Process(instance, FrameTime(f)));
      out = Output();
    }
    ExpectShowsInput(out, PerformerPixels(FrameTime(c.walking ? 3 : 0)), c.what);
    Deinstantiate(instance);
  }
}

TEST_F(PipelineLookGLTest, MotionRevealShowsTheEffectOnlyAroundMovingParts) {
  FFInstanceID still = Instantiate();
  Set(still, "Motion_Mode", 1.0f);
  Set(still, "Motion", 1.0f);
  ShowPerformer(FrameTime(0));
  Picture out;
  for (int f = 0; f < 5; ++f) {
    ASSERT_TRUE(Process(still, FrameTime(f)));
    out = Output();
  }
  ExpectShowsInput(out, PerformerPixels(FrameTime(0)), "a still input");
  Deinstantiate(still);

  FFInstanceID moving = Instantiate();
  Set(moving, "Motion_Mode", 1.0f);
  Set(moving, "Motion", 1.0f);
  const int last = 9;
  out = Walk(moving, last + 1);
  const std::vector<float> now = PerformerPixels(FrameTime(last));
  std::vector<bool> changed(size_t(kWidth) * kHeight), everChanged(changed.size());
  for (int f = 1; f <= last; ++f) {
    const std::vector<float> a = PerformerPixels(FrameTime(f)), b = PerformerPixels(FrameTime(f - 1));
    for (size_t i = 0; i < everChanged.size(); ++i) {
      const bool moved = std::fabs(a[i * 4 + 3] - b[i * 4 + 3]) > 0.2f;
      if (moved) everChanged[i] = true;
      if (moved && f == last) changed[i] = true;
    }
  }
  const std::vector<bool> nearMotion = Dilate(everChanged, 16);
  int movingDiffer = 0, movingPixels = 0, calmDiffer = 0, calmPixels = 0;
  for (size_t i = 0; i < changed.size(); ++i) {
    float difference = 0;
    for (int c = 0; c < 4; ++c) difference = std::max(difference, std::fabs(out.rgba[i * 4 + c] - now[i * 4 + c]));
    if (changed[i]) {
      ++movingPixels;
      if (difference > 0.1f) ++movingDiffer;
    }
    if (!nearMotion[i]) {
      ++calmPixels;
      if (difference > kOneByteStep) ++calmDiffer;
    }
  }
  ASSERT_GT(movingPixels, 20);
  ASSERT_GT(calmPixels, 1000);
  EXPECT_GT(movingDiffer, movingPixels / 2) << "the effect shows where the body moves";
  EXPECT_EQ(calmDiffer, 0) << "far from motion the input shows unchanged";
}

TEST_F(PipelineLookGLTest, StudioReliefOverAThinSkyKeepsColourWithinAlpha) {
  // The relief's saturation step lifts colour above a partial alpha; Output() fails any
  // pixel whose colour exceeds its alpha.
  for (float bg : {0.3f, 0.0f}) {
    SCOPED_TRACE(bg);
    FFInstanceID instance = Instantiate();
    Set(instance, "Studio_3D", 1.0f);
    Set(instance, "Bg", bg);
    Walk(instance, kWarmFrame + 1);
    Deinstantiate(instance);
  }
}

}  // namespace
}  // namespace vyr::test
