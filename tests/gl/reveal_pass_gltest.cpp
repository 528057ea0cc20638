#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>

#include "framework/passes/motion_uniforms.h"
#include "framework/passes/reveal_pass.h"
#include "tests/gl/motion_pass_fixture.h"
#include "tests/gl/motion_reference.h"

namespace vyr::test {
namespace {

using gpu::PingPongPair;

constexpr int kW = 24, kH = 16;  // stabilised input size of the tests
const Texel kStill{0.2f, 0.2f, 0.2f, 1.0f};

class RevealPassGLTest : public PassUnitGLTest<passes::RevealPass> {
 protected:
  // A warm stabilised pair whose newest member is `current` and whose other member is `previous`.
  PingPongPair& Stabilised(const CpuImage& previous, const CpuImage& current) {
    PingPongPair& pair = Pair(previous, GL_RGBA8);
    UploadTarget(pair.Current(), current.texels);
    pair.warmUp = 0;
    return pair;
  }

  // Runs one pass; returns the reference of the same step (from what the GPU read).
  CpuImage Step(const PingPongPair& stabilised, PingPongPair& reveal, float thr, float decay) {
    CpuImage cur = Read(stabilised.Current()), prev = Read(stabilised.targets[stabilised.current ^ 1]);
    CpuImage hist = Read(reveal.Current());
    float warm = std::min(stabilised.Warm(), reveal.Warm());
    const uint32_t seed = pass_.DitherSeed();
    passes::RevealPass::Uniforms u;
    u.texel[0] = 1.0f / float(cur.width);
    u.texel[1] = 1.0f / float(cur.height);
    u.thr = thr;
    u.decay = decay;
    pass_.Run(quad_, stabilised, reveal, u);
    EXPECT_NO_GL_ERROR("reveal pass");
    return RevealStep(cur, prev, hist, RevealUniforms{thr, decay, warm, seed});
  }
};

TEST_F(RevealPassGLTest, ASingleChangedPixelIsNotRevealedABlockIs) {
  CpuImage previous = Constant(kW, kH, kStill), current = previous;
  current.Put(4, 4, {0.8f, 0.8f, 0.8f, 1.0f});  // one pixel, bright
  for (int y = 7; y <= 9; ++y)
    for (int x = 12; x <= 14; ++x) current.Put(x, y, {0.8f, 0.8f, 0.8f, 1.0f});  // a 3 x 3 block, bright
  for (int y = 10; y <= 12; ++y) {
    for (int x = 2; x <= 4; ++x) {  // a black block that turns transparent: no luma change
      previous.Put(x, y, {0.0f, 0.0f, 0.0f, 1.0f});
      current.Put(x, y, {0.0f, 0.0f, 0.0f, 0.0f});
    }
  }
  PingPongPair& stabilised = Stabilised(previous, current);
  PingPongPair& reveal = Pair(CpuImage(kW, kH), GL_RGBA8);
  reveal.warmUp = 0;
  const float thr = passes::RevealThreshold(0.6f);
  CpuImage expected = Step(stabilised, reveal, thr, 0.92f);
  CpuImage out = Read(reveal.Current());

  for (int y = 2; y <= 6; ++y)
    for (int x = 2; x <= 6; ++x) EXPECT_EQ(out.At(x, y).r, 0.0f) << "single pixel shows at " << x << "," << y;
  // Centre and edges of the block see five or more changed pixels, its corners four
  // (smoothstep(2.5, 5, 4) = 0.648), the pixels next to its edges three (0.104).
  EXPECT_EQ(out.At(13, 8).g, 1.0f);
  EXPECT_EQ(out.At(12, 8).g, 1.0f);
  EXPECT_NEAR(out.At(12, 7).g, 0.648f, 0.5f / 255.0f);  // 8-bit storage
  EXPECT_NEAR(out.At(11, 8).g, 0.104f, 0.5f / 255.0f);
  EXPECT_EQ(out.At(11, 6).g, 0.0f);
  EXPECT_EQ(out.At(13, 8).r, 1.0f) << "the trail takes the raw motion";
  // Alpha change alone counts (0.8 x 1 is above the threshold).
  EXPECT_EQ(out.At(3, 11).g, 1.0f);
  // 8-bit storage: a value on a half step may round the other way.
  EXPECT_LE(MaxDifference(out, expected), 1.01f / 255.0f);
}

struct ThresholdCase {
  float sens;
  float lumaChange;
  bool counts;
};

TEST_F(RevealPassGLTest, MotionSensSetsTheChangeThatCounts) {
  // thr = 0.14 - 0.11 sens; 8-bit pictures carry the change in steps of 1/255.
  const ThresholdCase cases[] = {{0.0f, 0.13f, false}, {0.0f, 0.15f, true}, {1.0f, 0.025f, false}, {1.0f, 0.035f, true}};
  for (const ThresholdCase& c : cases) {
    CpuImage previous = Constant(kW, kH, kStill);
    CpuImage current = Constant(kW, kH, {0.2f + c.lumaChange, 0.2f + c.lumaChange, 0.2f + c.lumaChange, 1.0f});
    PingPongPair& stabilised = Stabilised(previous, current);
    PingPongPair& reveal = Pair(CpuImage(kW, kH), GL_RGBA8);
    reveal.warmUp = 0;
    Step(stabilised, reveal, passes::RevealThreshold(c.sens), 0.92f);
    EXPECT_EQ(Read(reveal.Current()).At(10, 10).g, c.counts ? 1.0f : 0.0f)
        << "sens " << c.sens << " change " << c.lumaChange;
  }
}

TEST_F(RevealPassGLTest, TrailDecaysAndBlursLikeTheReferenceOverFrames) {
  CpuImage trail(kW, kH);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) trail.Put(x, y, {x >= 6 ? 1.0f : float((x + y) % 3) * 0.2f, 0, 0, 1});
  PingPongPair& stabilised = Stabilised(Constant(kW, kH, kStill), Constant(kW, kH, kStill));
  PingPongPair& reveal = Pair(trail, GL_RGBA8);
  reveal.warmUp = 0;
  const float decay = passes::MotionDecay(0.92f, 1.0f / 60.0f);
  for (int frame = 0; frame < 6; ++frame) {
    CpuImage expected = Step(stabilised, reveal, 0.074f, decay);
    CpuImage out = Read(reveal.Current());
    // 8-bit storage: a value on a half step may round the other way.
    EXPECT_LE(MaxDifference(out, expected), 1.01f / 255.0f) << "frame " << frame;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) EXPECT_EQ(out.At(x, y).g, 0.0f) << "still input, no raw motion";
  }
  // Beyond the blur's reach (two texels a frame) a uniform trail only decays, by the exact
  // factor on average over its pixels.
  const CpuImage out = Read(reveal.Current());
  double sum = 0.0;
  int count = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 18; x < kW; ++x, ++count) sum += out.At(x, y).r;
  EXPECT_NEAR(sum / count, std::pow(decay, 6.0f), 1.0 / 255.0);
}

TEST_F(RevealPassGLTest, TrailFadesToNothingEvenAtTheSlowestDecay) {
  // Rounding the 8-bit trail to nearest would hold it near 0.2 at this decay forever.
  PingPongPair& stabilised = Stabilised(Constant(kW, kH, kStill), Constant(kW, kH, kStill));
  PingPongPair& reveal = Pair(Constant(kW, kH, {1, 0, 0, 1}), GL_RGBA8);
  reveal.warmUp = 0;
  const float decay = passes::MotionDecay(0.99f, 1.0f / 60.0f);
  int frames = 0;
  float highest = 1.0f;
  for (; frames < 4000 && highest > 0.0f; ++frames) {
    Step(stabilised, reveal, 0.074f, decay);
    CpuImage out = Read(reveal.Current());
    highest = 0.0f;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) highest = std::max(highest, out.At(x, y).r);
  }
  EXPECT_EQ(highest, 0.0f) << highest * 255.0f;
  // 0.99 per frame takes about 100 frames per factor e, so 255 falls below one step after
  // about 550; the last steps fall to 0 at random, within a few hundred frames more.
  EXPECT_GT(frames, 500);
}

TEST_F(RevealPassGLTest, TrailFadeTimeFollowsTheExactDecayAtEveryFrameRate) {
  // "Motion_Decay" 0.99 is a factor 0.99 per 1/60 s: a full trail falls to a tenth in
  // ln(0.1) / (60 ln(0.99)) = 3.8 s whatever the frame rate.
  const double exactSeconds = std::log(0.1) / (60.0 * std::log(0.99));
  for (int fps : {30, 60, 144, 240}) {
    PingPongPair& stabilised = Stabilised(Constant(kW, kH, kStill), Constant(kW, kH, kStill));
    PingPongPair& reveal = Pair(Constant(kW, kH, {1, 0, 0, 1}), GL_RGBA8);
    reveal.warmUp = 0;
    const float decay = passes::MotionDecay(0.99f, 1.0f / float(fps));
    int frames = 0;
    for (double mean = 1.0; mean > 0.1 && frames < 4 * fps * 10; ++frames) {
      Step(stabilised, reveal, 0.074f, decay);
      const CpuImage out = Read(reveal.Current());
      mean = 0.0;
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) mean += out.At(x, y).r / float(kW * kH);
    }
    EXPECT_NEAR(frames / double(fps), exactSeconds, 0.2 * exactSeconds) << fps << " frames per second";
  }
}

struct WarmCase {
  int stabiliserWarmUp;
  int revealWarmUp;
  bool warm;
};

TEST_F(RevealPassGLTest, RawMotionNeedsBothPairsWarm) {
  const WarmCase cases[] = {{0, 0, true}, {1, 0, false}, {0, 1, false}, {2, 2, false}};
  CpuImage moving = Constant(kW, kH, {0.9f, 0.9f, 0.9f, 1.0f});
  for (const WarmCase& c : cases) {
    PingPongPair& stabilised = Stabilised(Constant(kW, kH, kStill), moving);
    stabilised.warmUp = c.stabiliserWarmUp;
    PingPongPair& reveal = Pair(Constant(kW, kH, {0.5f, 0, 0, 1}), GL_RGBA8);
    reveal.warmUp = c.revealWarmUp;
    const CpuImage expected = Step(stabilised, reveal, 0.074f, 0.92f);
    Texel t = Read(reveal.Current()).At(10, 10);
    EXPECT_EQ(t.g, c.warm ? 1.0f : 0.0f) << "warm-ups " << c.stabiliserWarmUp << ", " << c.revealWarmUp;
    // A cold pass still fades the old trail: 128 x 0.92 = 117.8 rounds to 117 or 118.
    const long level = std::lround(t.r * 255.0f);
    if (c.warm) {
      EXPECT_EQ(level, 255);
    } else {
      EXPECT_TRUE(level == 117 || level == 118) << level;
      EXPECT_EQ(level, std::lround(expected.At(10, 10).r * 255.0f));
    }
    EXPECT_EQ(reveal.warmUp, std::max(c.revealWarmUp - 1, 0)) << "the reveal pair steps its warm-up";
    EXPECT_EQ(stabilised.warmUp, c.stabiliserWarmUp) << "the stabilised pair is only read";
  }
}

TEST_F(RevealPassGLTest, CompilesOnFirstUseAndAgainAfterClean) {
  passes::RevealPass pass;
  EXPECT_FALSE(pass.IsReady());
  EXPECT_TRUE(pass.Init());
  EXPECT_TRUE(pass.Init()) << "ready stays ready";
  pass.Clean();
  EXPECT_FALSE(pass.IsReady());
  EXPECT_TRUE(pass.Init());
  pass.Clean();
}

}  // namespace
}  // namespace vyr::test
