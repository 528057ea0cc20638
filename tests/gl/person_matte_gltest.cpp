// The person matte's passes on a synthetic picture and network answer, against the plain
// C++ of the same steps: the guide statistics and the temporal steadying on the network's
// grid, the guided filter's coefficients, and the refined matte at the picture's size.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "framework/gpu/render_target.h"
#include "glsl/kMatteCommon.h"
#include "kit/ffglex/FFGLScreenQuad.h"
#include "personkey/person_matte.h"
#include "tests/gl/gpu_test_support.h"
#include "tests/gl/person_matte_reference.h"
#include "tests/support/gl_test.h"
#include "tests/support/glsl_runner.h"

namespace vyr::test {
namespace {

// 4 x 4 picture pixels per grid texel, as StatsStep expects.
constexpr int kBlock = 4;
// The picture is 96 x 64 pixels; each of the 24 x 16 grid texels covers a 4 x 4 block.
constexpr int kGridW = 24, kGridH = 16;
constexpr int kPictureW = kGridW * kBlock, kPictureH = kGridH * kBlock;

// An ellipse centred at (centreX, 30) with half-axes 18 and 24, scaled by grow: with centreX 48,
// the point (66, 30) gives dx 1, on the edge, so inside.
bool InsidePerson(float x, float y, float centreX, float grow = 1.0f) {
  const float dx = (x - centreX) / (18.0f * grow), dy = (y - 30.0f) / (24.0f * grow);
  return dx * dx + dy * dy <= 1.0f;
}

// A bright textured figure on a dim gradient; the ground truth is the figure's outline.
Grid Picture(float centreX) {
  Grid picture(kPictureW, kPictureH);
  for (int y = 0; y < kPictureH; ++y) {
    for (int x = 0; x < kPictureW; ++x) {
      const float cx = float(x) + 0.5f, cy = float(y) + 0.5f;
      // (x * 7 + y * 3) % 5 runs 0 to 4, so the texture adds 0 to 0.04.
      const float texture = 0.04f * float((x * 7 + y * 3) % 5) / 4.0f;
      // The figure is 0.8 to 0.84; the background stays below about 0.34 (0.15 + 0.15 * 95/96 +
      // 0.04), so the edge is a clear step.
      const float v = InsidePerson(cx, cy, centreX) ? 0.8f + texture : 0.15f + 0.15f * float(x) / kPictureW + texture;
      // Green and blue are scaled from red, so the channels differ; alpha is 1.
      picture.At(x, y) = {v, v * 0.9f, v * 0.8f, 1.0f};
    }
  }
  return picture;
}

// The network's soft, coarse answer: coverage of each texel, blurred over its neighbours,
// of an outline a few pixels too wide, as the network's coarse grid gives it.
Grid NetworkAnswer(float centreX) {
  // Grow 1.15 makes the outline's half-axes 20.7 and 27.6, wider than the picture's figure.
  Grid coverage(kGridW, kGridH);
  for (int y = 0; y < kGridH; ++y) {
    for (int x = 0; x < kGridW; ++x) {
      float inside = 0;
      for (int j = 0; j < kBlock; ++j)
        for (int i = 0; i < kBlock; ++i)
          inside += InsidePerson(float(x * kBlock + i) + 0.5f, float(y * kBlock + j) + 0.5f, centreX, 1.15f) ? 1.0f : 0.0f;
      // Each texel's coverage is the fraction of its 16 sample points inside, in red only.
      coverage.At(x, y) = {inside / float(kBlock * kBlock), 0, 0, 1};
    }
  }
  // Two BoxMean passes, differing only in their flag, give the blur over neighbours.
  return BoxMean(BoxMean(coverage, 1, true), 1, false);
}

class PersonMatteGLTest : public GLTest {
 protected:
  // Float targets keep uploaded values unrounded, so GPU results can be compared with the C++
  // steps.
  void SetUp() override {
    GLTest::SetUp();
    ASSERT_TRUE(quad_.Initialise());
    ASSERT_TRUE(matte_.Init());
    ASSERT_TRUE(picture_.Create(kPictureW, kPictureH, GL_RGBA32F));
    ASSERT_TRUE(network_.Create(kGridW, kGridH, GL_RGBA32F));
  }
  // The GL error check runs after every release, so errors from freeing the matte and targets also
  // fail the test.
  void TearDown() override {
    matte_.Clean();
    picture_.Destroy();
    network_.Destroy();
    quad_.Release();
    EXPECT_NO_GL_ERROR("the matte passes");
    GLTest::TearDown();
  }

  // Lays texels out in their stored order, four floats each.
  static std::vector<float> Flat(const Grid& grid) {
    std::vector<float> values;
    for (const auto& t : grid.texels) values.insert(values.end(), t.begin(), t.end());
    return values;
  }

  // An ASSERT here ends only this helper; the calling test goes on, with the failure recorded.
  void Frame(const Grid& picture, const Grid& network, float smoothing, bool refine) {
    UploadTarget(picture_, Flat(picture));
    UploadTarget(network_, Flat(network));
    personkey::PersonMatte::Frame frame;
    frame.stats.picture = picture_.Texture();
    // Half a picture pixel in texture coordinates: 0.5 / 96 across, 0.5 / 64 down.
    frame.stats.halfTexel[0] = 0.5f / kPictureW;
    frame.stats.halfTexel[1] = 0.5f / kPictureH;
    frame.stats.networkMatte = network_.Texture();
    frame.stats.smoothing = smoothing;
    frame.gridWidth = kGridW;
    frame.gridHeight = kGridH;
    frame.refine = refine;
    ASSERT_TRUE(matte_.Update(quad_, frame));
  }

  // w and h must be the texture's own size, since glGetTexImage writes the whole of level 0 into
  // the grid.
  static Grid ReadTexture(GLuint texture, int w, int h) {
    Grid grid(w, h);
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, grid.texels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return grid;
  }

  // The key's last step, run as the main program runs it.
  Grid RefinedAtPictureSize(const Grid& picture, const Grid& coefficients) {
    // Wraps GuidedProbability from kMatteCommon in a fragment shader. The picture is on unit 0,
    // the grid-sized coefficients on unit 1, and it runs at picture size.
    GlslRunner runner;
    const std::string source = std::string("#version 410 core\nin vec2 i_uv;\nout vec4 fragColor;\n") +
                               glsl::kMatteCommon +
                               "uniform sampler2D picture;\nuniform sampler2D coefficients;\n"
                               "void main() {\n"
                               "  fragColor = vec4(GuidedProbability(coefficients, i_uv, texture(picture, i_uv).rgb));\n"
                               "}\n";
    EXPECT_TRUE(runner.Build(source));
    FloatImage pictureImage(picture.width, picture.height), coefficientImage(coefficients.width, coefficients.height);
    pictureImage.rgba = Flat(picture);
    coefficientImage.rgba = Flat(coefficients);
    runner.SetTexture("picture", 0, pictureImage);
    runner.SetTexture("coefficients", 1, coefficientImage);
    const FloatImage out = runner.Run(picture.width, picture.height);
    Grid grid(out.width, out.height);
    // Only the red channel of the result is kept.
    for (size_t i = 0; i < grid.texels.size(); ++i) grid.texels[i] = {out.rgba[i * 4], 0, 0, 0};
    return grid;
  }

  ffglex::FFGLScreenQuad quad_;
  personkey::PersonMatte matte_;
  gpu::RenderTarget picture_, network_;
};

TEST_F(PersonMatteGLTest, GuideStatisticsAndCoefficientsFollowTheFormula) {
  const Grid picture = Picture(48.0f), network = NetworkAnswer(48.0f);
  Frame(picture, network, 0.6f, true);
  const Grid stats = ReadTexture(matte_.SteadyStats(), kGridW, kGridH);
  const Grid coefficients = ReadTexture(matte_.GuideCoefficients(), kGridW, kGridH);
  // No previous statistics: a first frame, with nothing to steady against.
  const Grid expectedStats = StatsStep(picture, network, nullptr, 0.6f);
  const Grid expectedCoefficients = MeanCoefficients(expectedStats, personkey::kGuideRadius, personkey::kGuideEpsilon);
  for (int y = 0; y < kGridH; ++y) {
    for (int x = 0; x < kGridW; ++x) {
      for (int c = 0; c < 4; ++c) {
        // float32 sums in a different order.
        EXPECT_NEAR(stats.Clamped(x, y)[c], expectedStats.Clamped(x, y)[c], 1e-5f) << x << "," << y << " c" << c;
      }
      // a divides by a variance plus epsilon: rounding grows by up to 1 / epsilon.
      EXPECT_NEAR(coefficients.Clamped(x, y)[0], expectedCoefficients.Clamped(x, y)[0], 2e-3f) << x << "," << y;
      // The second coefficient is held to the same tolerance as the first.
      EXPECT_NEAR(coefficients.Clamped(x, y)[1], expectedCoefficients.Clamped(x, y)[1], 2e-3f) << x << "," << y;
    }
  }
}

TEST_F(PersonMatteGLTest, RefinedMatteFollowsThePicturesEdgeNotTheGrid) {
  const Grid picture = Picture(48.0f), network = NetworkAnswer(48.0f);
  Frame(picture, network, 0.6f, true);
  const Grid coefficients = ReadTexture(matte_.GuideCoefficients(), kGridW, kGridH);
  const Grid refined = RefinedAtPictureSize(picture, coefficients);
  // Pixels on the wrong side of the key's default threshold.
  int refinedWrong = 0, bilinearWrong = 0;
  for (int y = 0; y < kPictureH; ++y) {
    for (int x = 0; x < kPictureW; ++x) {
      // The sampler's bilinear weights have 8 fractional bits on llvmpipe, and a reaches ~10.
      EXPECT_NEAR(refined.Clamped(x, y)[0], GuidedAt(coefficients, picture, x, y), 2e-2f) << x << "," << y;
      // The truth is the unscaled ellipse, tested at the pixel's centre.
      const bool truth = InsidePerson(float(x) + 0.5f, float(y) + 0.5f, 48.0f);
      // The coarse answer sampled at the pixel centre's coordinates is what plain upscaling would
      // give.
      const float bilinear = network.Sample((float(x) + 0.5f) / kPictureW, (float(y) + 0.5f) / kPictureH)[0];
      refinedWrong += (refined.Clamped(x, y)[0] >= 0.5f) != truth;
      bilinearWrong += (bilinear >= 0.5f) != truth;
    }
  }
  // Of the 6144 pixels, the upscaled coarse answer must get more than 100 wrong, or the comparison
  // proves nothing.
  EXPECT_GT(bilinearWrong, 100) << "the coarse answer should miss the outline";
  // The refined matte must get fewer than a quarter as many pixels wrong as the coarse answer.
  EXPECT_LT(refinedWrong, bilinearWrong / 4) << "refined " << refinedWrong << ", bilinear " << bilinearWrong;
}

TEST_F(PersonMatteGLTest, SteadyingFollowsTheFormulaFrameByFrame) {
  // A fixed seed gives the same noise on every run.
  std::mt19937 random(7);
  std::uniform_real_distribution<float> noise(-0.1f, 0.1f);
  Grid previous;
  for (int frame = 0; frame < 10; ++frame) {
    const float centreX = frame < 6 ? 48.0f : 64.0f;  // the figure jumps after six frames
    const Grid picture = Picture(centreX);
    Grid network = NetworkAnswer(centreX);
    // Noise of up to ±0.1 goes on red only, clamped to [0, 1].
    for (auto& t : network.texels) t[0] = std::clamp(t[0] + noise(random), 0.0f, 1.0f);
    Frame(picture, network, 0.8f, false);
    // The reference carries its own previous result, not the GPU's, so the two accumulate rounding
    // separately over the ten frames.
    const Grid expected = StatsStep(picture, network, frame ? &previous : nullptr, 0.8f);
    const Grid stats = ReadTexture(matte_.SteadyStats(), kGridW, kGridH);
    for (size_t i = 0; i < stats.texels.size(); ++i) {
      // float32 rounding of the same steps, carried over ten frames.
      ASSERT_NEAR(stats.texels[i][1], expected.texels[i][1], 1e-4f) << "frame " << frame << " texel " << i;
    }
    previous = expected;
  }
}

struct ShimmerCase {
  float smoothing;
  float lowest;   // of the steadied flicker against the network's own
  float highest;
};

// Each ShimmerCase runs the same forty-frame flicker test at its own smoothing.
class PersonMatteShimmerGLTest : public PersonMatteGLTest, public ::testing::WithParamInterface<ShimmerCase> {};

TEST_P(PersonMatteShimmerGLTest, StillPersonFlickersLessTheMoreItIsSmoothed) {
  std::mt19937 random(3);
  std::uniform_real_distribution<float> noise(-0.08f, 0.08f);
  const Grid picture = Picture(48.0f), clean = NetworkAnswer(48.0f);
  std::vector<Grid> inputs, outputs;
  for (int frame = 0; frame < 40; ++frame) {
    Grid network = clean;
    // Unclamped noise of up to ±0.08 on the clean answer's red channel.
    for (auto& t : network.texels) t[0] += noise(random);
    Frame(picture, network, GetParam().smoothing, false);
    inputs.push_back(network);
    outputs.push_back(ReadTexture(matte_.SteadyStats(), kGridW, kGridH));
  }
  // Frame-to-frame change over the settled frames.
  auto flicker = [](const std::vector<Grid>& frames, int channel) {
    double sum = 0;
    for (size_t f = 20; f < frames.size(); ++f)
      for (size_t i = 0; i < frames[f].texels.size(); ++i)
        sum += std::fabs(frames[f].texels[i][channel] - frames[f - 1].texels[i][channel]);
    return sum;
  };
  // Steadied flicker (channel 1 out) over the network's own (channel 0 in): at smoothing 0 the
  // output follows the input, so the ratio is about 1.
  const double ratio = flicker(outputs, 1) / flicker(inputs, 0);
  EXPECT_GE(ratio, GetParam().lowest);
  EXPECT_LE(ratio, GetParam().highest);
}

// Higher smoothing must cut the flicker more: at most 0.3 of it at 0.6, at most 0.25 at 0.9.
INSTANTIATE_TEST_SUITE_P(Smoothing, PersonMatteShimmerGLTest,
                         ::testing::Values(ShimmerCase{0.0f, 0.99f, 1.01f}, ShimmerCase{0.6f, 0.02f, 0.3f},
                                           ShimmerCase{0.9f, 0.0f, 0.25f}));

TEST_F(PersonMatteGLTest, MovingPersonLeavesNoGhostAtFullSmoothing) {
  const Grid before = Picture(30.0f), after = Picture(66.0f);
  // Eight frames settle the statistics on the figure at 30 before one frame with it at 66.
  for (int frame = 0; frame < 8; ++frame) Frame(before, NetworkAnswer(30.0f), 1.0f, false);
  Frame(after, NetworkAnswer(66.0f), 1.0f, false);
  const Grid stats = ReadTexture(matte_.SteadyStats(), kGridW, kGridH);
  // Grid texels deep inside the old and the new figure.
  const int oldX = 30 / kBlock, newX = 66 / kBlock, y = 30 / kBlock;
  EXPECT_LT(stats.Clamped(oldX, y)[1], 0.05f) << "the old place still holds the figure";
  EXPECT_GT(stats.Clamped(newX, y)[1], 0.95f) << "the new place lags";
}

TEST_F(PersonMatteGLTest, StillPictureAlwaysSettlesOnTheNetworksNewAnswerAtFullSmoothing) {
  const Grid picture = Picture(48.0f), before = NetworkAnswer(48.0f);
  // The network changes its mind on a still picture, by a little and by a lot.
  Grid after = before;
  for (size_t i = 0; i < after.texels.size(); ++i) {
    // Odd texels change a lot (0 becomes 0.9, 1 becomes 0.1); even ones rise by 0.09, capped at 1.
    after.texels[i][0] = i % 2 ? 0.9f - 0.8f * before.texels[i][0] : std::min(before.texels[i][0] + 0.09f, 1.0f);
  }
  for (int frame = 0; frame < 6; ++frame) Frame(picture, before, 1.0f, false);
  // The largest gap between the steadied channel 1 and the new answer's red, over all texels.
  auto worst = [&] {
    const Grid stats = ReadTexture(matte_.SteadyStats(), kGridW, kGridH);
    float off = 0.0f;
    for (size_t i = 0; i < stats.texels.size(); ++i) off = std::max(off, std::fabs(stats.texels[i][1] - after.texels[i][0]));
    return off;
  };
  Frame(picture, after, 1.0f, false);
  EXPECT_LE(worst(), 0.25f + 1e-4f) << "at once within the band a still texel may flicker in";
  // With the frame above, 90 frames of the new answer.
  for (int frame = 1; frame < 90; ++frame) Frame(picture, after, 1.0f, false);
  EXPECT_LT(worst(), 0.02f) << "and on it within three seconds";
}

struct HardnessCase {
  float probability, threshold, hardness;
  float lowest, highest;  // of the matte
  const char* what;
};

TEST_F(PersonMatteGLTest, ThresholdEndsNeitherVeilTheBackgroundNorHalveThePerson) {
  // The probability, threshold and hardness go to HardenMatte; lowest and highest bound the matte
  // it must return.
  const HardnessCase cases[] = {
      {0.0f, 0.0f, 0.5f, 0.0f, 0.0f, "threshold 0 leaves the rejected background clear"},
      {0.03f, 0.0f, 0.0f, 0.0f, 0.0f, "... at any hardness"},
      {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, "... at full hardness"},
      {0.4f, 0.0f, 0.5f, 0.99f, 1.0f, "threshold 0 keeps what the network half believes"},
      {1.0f, 1.0f, 0.5f, 1.0f, 1.0f, "threshold 1 keeps a sure person whole"},
      {1.0f, 1.0f, 0.0f, 1.0f, 1.0f, "... at any hardness"},
      {0.97f, 1.0f, 1.0f, 1.0f, 1.0f, "... at full hardness"},
      {0.6f, 1.0f, 0.5f, 0.0f, 0.05f, "threshold 1 drops what the network doubts"},
      // The default: the ramp it always had, from 0.245 to 0.755.
      {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, "the default's middle"},
      {0.245f, 0.5f, 0.5f, 0.0f, 0.0f, "the default's foot"},
      {0.755f, 0.5f, 0.5f, 1.0f, 1.0f, "the default's top"},
  };
  GlslRunner runner;
  // HardenMatte gets probability, threshold and hardness from the uniform's first three
  // components.
  ASSERT_TRUE(runner.Build(std::string("#version 410 core\nin vec2 i_uv;\nout vec4 fragColor;\n") + glsl::kMatteCommon +
                           "uniform vec4 given;\n"
                           "void main() { fragColor = vec4(HardenMatte(given.x, given.y, given.z)); }\n"));
  for (const HardnessCase& c : cases) {
    runner.SetVec4("given", {c.probability, c.threshold, c.hardness, 0.0f});
    // A 1 x 1 run; the matte is the red channel of the single pixel.
    const float matte = runner.Run(1, 1).At(0, 0)[0];
    // Both bounds allow 1e-4 for float rounding.
    EXPECT_GE(matte, c.lowest - 1e-4f) << c.what;
    EXPECT_LE(matte, c.highest + 1e-4f) << c.what;
  }
}

TEST_F(PersonMatteGLTest, PassesLeaveTheCallersStateAlone) {
  gpu::RenderTarget host;
  ASSERT_TRUE(host.Create(8, 8, GL_RGBA8));
  glBindFramebuffer(GL_FRAMEBUFFER, host.Framebuffer());
  const GLint viewport[4] = {1, 2, 5, 6};
  glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
  const Grid picture = Picture(48.0f);
  // Refine is on, so the coefficient passes run as well as the statistics.
  Frame(picture, NetworkAnswer(48.0f), 0.5f, true);
  ExpectStateAfterPass(host.Framebuffer(), viewport, 3);
  // The default framebuffer is bound again before the host target is destroyed.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  host.Destroy();
}

}  // namespace
}  // namespace vyr::test
