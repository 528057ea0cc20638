// The stage mode's tracking passes on hand-made landmark answers: the crop the landmark model
// sees, a track's next crop from one-euro filtered points against the C++ filter over
// frames, a track ending when presence fails or when it doubles an older track, and the
// segmentation warped back into the frame's matte.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "framework/gpu/render_target.h"
#include "kit/ffglex/FFGLScreenQuad.h"
#include "personkey/stage/landmark_outputs.h"
#include "personkey/stage/one_euro_filter.h"
#include "personkey/stage/stage_geometry.h"
#include "personkey/stage/stage_matte_passes.h"
#include "personkey/stage/stage_track_state.h"
#include "personkey/stage/tensor_input_passes.h"
#include "personkey/stage/track_update_pass.h"
#include "tests/gl/gpu_test_support.h"
#include "tests/support/stage_tensor_textures.h"
#include "tests/support/gl_test.h"

namespace vyr::test {
namespace {

using namespace personkey::stage;

// Runs each stage tracking pass on a state texture of kTrackFields by kTrackSlots float texels and
// compares what it writes with the same sum done in C++. state_[0] and state_[1] form a ping-pong
// pair: a pass reads one and writes the other. Each test fills a CPU vector with SetTrack, uploads
// it, adds hand-made landmark, presence or segmentation tensors, runs the pass through the shared
// screen quad and reads the result back. Frame units put the height at 1 and the width at kAspect,
// so a frame x runs from 0 to about 1.78. The union test chains one MatteUnionPass run per slot
// before the settle test blends a union with the previous matte.
constexpr float kAspect = 16.0f / 9.0f;
// The time step given to every tracking run and to the C++ filter alike: one frame at 30 frames a
// second.
constexpr float kFrame = 1.0f / 30.0f;

class StageTrackingGLTest : public GLTest {
 protected:
  // Both state targets share one size and float format, so a pass can read either one and write
  // the other.
  void SetUp() override {
    GLTest::SetUp();
    ASSERT_TRUE(quad_.Initialise());
    ASSERT_TRUE(state_[0].Create(kTrackFields, kTrackSlots, GL_RGBA32F));
    ASSERT_TRUE(state_[1].Create(kTrackFields, kTrackSlots, GL_RGBA32F));
  }
  void TearDown() override {
    state_[0].Destroy();
    state_[1].Destroy();
    quad_.Release();
    // Runs only after every pass resource has been released, so a GL error left by any pass or
    // release fails the test.
    EXPECT_NO_GL_ERROR("the tracking passes");
    GLTest::TearDown();
  }

  // Slot `slot` live on `crop` at `age` frames, with `settling` unfiltered runs to go.
  static void SetTrack(std::vector<float>& state, int slot, const Crop& crop, float age, int settling) {
    // Each slot owns a row of kTrackFields RGBA texels. The eight values fill its first two
    // texels: the crop's centre, side and angle, then the live flag 1, presence 0.9, the age and
    // the settling count.
    float* row = &state[size_t(slot) * kTrackFields * 4];
    const float values[8] = {crop.centre.x, crop.centre.y, crop.side, crop.angle, 1.0f, 0.9f, age, float(settling)};
    std::copy(values, values + 8, row);
  }

  ffglex::FFGLScreenQuad quad_;
  gpu::RenderTarget state_[2];
};

TEST_F(StageTrackingGLTest, TheCropIsTheTracksRotatedSquareOfTheFrameEdgesClamped) {
  // A float picture whose colour is its own frame position: (x / aspect, y, 0.5), y down.
  constexpr int kW = 64, kH = 36;
  gpu::RenderTarget picture;
  ASSERT_TRUE(picture.Create(kW, kH, GL_RGBA32F));
  std::vector<float> texels;
  for (int row = 0; row < kH; ++row) {
    for (int x = 0; x < kW; ++x) {
      // Row 0 is uploaded at the bottom of the texture, so green is frame y measured down from the
      // top. For example, row 0 of 36 gives 1 - 0.5/36 ≈ 0.986.
      const float fx = (float(x) + 0.5f) / kW, fy = 1.0f - (float(row) + 0.5f) / kH;
      texels.insert(texels.end(), {fx, fy, 0.5f, 1.0f});
    }
  }
  UploadTarget(picture, texels);
  std::vector<float> state(size_t(kTrackFields) * kTrackSlots * 4, 0.0f);
  // The crop's corners lie 0.45·√2 ≈ 0.64 from its centre. Rotated, the square can pass x = 1.78,
  // the frame's right edge, and y = 0 and 1, which the clamp count at the end relies on.
  const Crop crop{{1.2f, 0.55f}, 0.9f, 0.4f};
  // The track sits in slot 2, not slot 0, so the pass must read the row of the slot it is given.
  SetTrack(state, 2, crop, 3.0f, 0);
  UploadTarget(state_[0], state);
  ffglex::GLTexture tensor = TensorTexture(kLandmarkInputSize, kLandmarkInputSize, 4,
                                           std::vector<float>(kLandmarkInputSize * kLandmarkInputSize * 4, 0.0f));
  TensorLayerTarget target;
  ASSERT_TRUE(target.Attach(tensor.Name(), kLandmarkInputSize, kLandmarkInputSize));
  CropPass pass;
  ASSERT_TRUE(pass.Init());
  StagePicture stage;
  stage.texture = picture.Texture();
  stage.halfTexel[0] = 0.5f / kW;
  stage.halfTexel[1] = 0.5f / kH;
  stage.aspect = kAspect;
  // Draws slot 2's crop of the picture into the zeroed landmark input tensor.
  pass.Run(quad_, stage, state_[0].Texture(), 2, target);
  const std::vector<float> out = ReadFramebuffer(target.Framebuffer(), kLandmarkInputSize, kLandmarkInputSize);
  // Half a texel of the picture is clamped away at its edges.
  const float halfX = 0.5f / kW, halfY = 0.5f / kH;
  int clamped = 0;
  // Only every 15th texel each way is checked, which keeps the per-texel reference sums short.
  for (int v = 0; v < kLandmarkInputSize; v += 15) {
    for (int u = 0; u < kLandmarkInputSize; u += 15) {
      // Maps the output texel's centre from crop UV back to frame units with the C++ geometry.
      const Point p = FrameFromCrop(crop, {(float(u) + 0.5f) / kLandmarkInputSize, (float(v) + 0.5f) / kLandmarkInputSize});
      // x is clamped in picture UV. y is flipped to texture v = 1 - y, clamped there and flipped
      // back, which matches the half-texel clamp the sampler applies.
      const float fx = std::clamp(p.x / kAspect, halfX, 1.0f - halfX);
      const float fy = 1.0f - std::clamp(1.0f - p.y, halfY, 1.0f - halfY);
      // A sample counts as clamped when either coordinate moved. y needs no aspect division
      // because the frame's height is 1.
      clamped += fx != p.x / kAspect || fy != p.y;
      const float* texel = &out[(size_t(v) * kLandmarkInputSize + size_t(u)) * 4];
      // Bilinear filtering of a linear ramp is exact up to its 8-bit weights.
      EXPECT_NEAR(texel[0], fx, 2e-3f) << u << "," << v;
      EXPECT_NEAR(texel[1], fy, 2e-3f) << u << "," << v;
      EXPECT_NEAR(texel[2], 0.5f, 1e-6f);
    }
  }
  // More than 10 sampled points must fall outside the picture, so the edge clamp is really
  // exercised.
  EXPECT_GT(clamped, 10) << "the crop reaches past the frame's edge";
  pass.Clean();
  target.Reset();
  picture.Destroy();
}

// The landmark model's answer for a body whose auxiliary hip and top lie at the given frame
// points, seen through `crop`.
struct LandmarkAnswer {
  ffglex::GLTexture landmarks, presence;
  // Writes crop UV times kLandmarkInputSize, that is crop pixels. The pass therefore has to divide
  // by the input size and map through the crop to get the frame points back. Every other value
  // stays 0.
  LandmarkAnswer(const Crop& crop, Point hip, Point top, float present) {
    std::vector<float> values(size_t(kLandmarkPoints) * kValuesPerPoint, 0.0f);
    const Point hipUV = CropFromFrame(crop, hip), topUV = CropFromFrame(crop, top);
    values[kAuxiliaryHip * kValuesPerPoint] = hipUV.x * kLandmarkInputSize;
    values[kAuxiliaryHip * kValuesPerPoint + 1] = hipUV.y * kLandmarkInputSize;
    values[kAuxiliaryTop * kValuesPerPoint] = topUV.x * kLandmarkInputSize;
    values[kAuxiliaryTop * kValuesPerPoint + 1] = topUV.y * kLandmarkInputSize;
    // Body point 0 on the hip, its visibility and presence logits 2 and 4.
    const float point0[kValuesPerPoint] = {hipUV.x * kLandmarkInputSize, hipUV.y * kLandmarkInputSize, 0, 2, 4};
    std::copy(point0, point0 + kValuesPerPoint, values.begin());
    // A 1x1 tensor with one channel per value, holding all kLandmarkPoints points in sequence.
    landmarks = TensorTexture(1, 1, int(values.size()), values);
    // One presence value. The tests pass 0.9 or 0.95 for a kept track and 0.3 or 0.2 for a failed
    // one.
    presence = TensorTexture(1, 1, 1, {present});
  }
};

// Points at the RGBA texel of `field` in `slot`'s row, in the same layout SetTrack writes.
const float* Row(const std::vector<float>& state, int slot, int field) {
  return &state[(size_t(slot) * kTrackFields + size_t(field)) * 4];
}

TEST_F(StageTrackingGLTest, ATrackFollowsItsFilteredPointsAsTheCppFilterDoes) {
  // A new track on a performer walking right, then standing still with the model's wobble.
  std::vector<float> state(size_t(kTrackFields) * kTrackSlots * 4, 0.0f);
  // Builds the crop from the hip-to-top axis. The hip is at (0.5, 0.7) and the top 0.35 straight
  // above it.
  Crop crop = CropFromAxis({0.5f, 0.7f}, {0.5f, 0.35f});
  // Age 0 with kSettlingRuns unfiltered runs to go, as a new track starts.
  SetTrack(state, 1, crop, 0.0f, kSettlingRuns);
  UploadTarget(state_[0], state);
  TrackUpdatePass pass;
  ASSERT_TRUE(pass.Init());
  // One filter for each of hip x, hip y, top x and top y, in the order of `raw` below.
  std::array<OneEuroState, 4> filters;
  // Index of the state target that holds the latest state. Each run writes the other one and then
  // flips this index.
  int current = 0;
  for (int frame = 0; frame < 40; ++frame) {
    // The performer moves 0.02 a frame for 20 frames and then stops 0.4 to the right, with the hip
    // at x = 0.9.
    const float walk = 0.02f * float(std::min(frame, 20));
    // After frame 20 the offset cycles -0.002, 0, +0.002 with frame % 3; frame 21 gives 21 % 3 - 1
    // = -1.
    const float wobble = frame > 20 ? 0.002f * float(frame % 3 - 1) : 0.0f;
    const Point hip{0.5f + walk + wobble, 0.7f}, top{0.5f + walk, 0.35f - wobble};
    // The answer is built through the crop the track holds now, so the pass must map it back
    // through that same crop.
    const LandmarkAnswer answer(crop, hip, top, 0.95f);
    TrackUpdatePass::Inputs inputs;
    inputs.trackState = state_[current].Texture();
    inputs.landmarks = answer.landmarks.Name();
    inputs.presence = answer.presence.Name();
    inputs.slot = 1;
    inputs.dt = kFrame;
    pass.Run(quad_, inputs, state_[current ^ 1]);
    current ^= 1;
    const std::vector<float> out = ReadTarget(state_[current]);

    const float raw[4] = {hip.x, hip.y, top.x, top.y};
    // The filter's scale is half the hip-to-top Manhattan distance. Standing upright that is 0.5 ·
    // 0.35 = 0.175.
    const float scale = 0.5f * (std::fabs(hip.x - top.x) + std::fabs(hip.y - top.y));
    float value[4];
    for (int i = 0; i < 4; ++i) {
      // A new track's first runs are taken as measured; the filter starts after them.
      if (frame < kSettlingRuns) filters[size_t(i)] = OneEuroState{};
      value[i] = OneEuroStep(filters[size_t(i)], raw[i], kFrame, scale);
    }
    // The crop the GPU should write, built from the filtered points.
    crop = CropFromAxis({value[0], value[1]}, {value[2], value[3]});
    const float* gpuCrop = Row(out, 1, kCropField);
    // The GPU's points come back from crop pixels through the crop: float sums near 1.
    EXPECT_NEAR(gpuCrop[0], crop.centre.x, 1e-4f) << "frame " << frame;
    EXPECT_NEAR(gpuCrop[1], crop.centre.y, 1e-4f) << "frame " << frame;
    EXPECT_NEAR(gpuCrop[2], crop.side, 1e-4f) << "frame " << frame;
    EXPECT_NEAR(gpuCrop[3], crop.angle, 1e-3f) << "frame " << frame;
    EXPECT_EQ(Row(out, 1, kStatusField)[0], 1.0f);
    // The age is the third status value and grows by one each run: frame 0 writes 1.
    EXPECT_EQ(Row(out, 1, kStatusField)[2], float(frame + 1));
    // Slot 0 was never filled, so a 0 here shows the pass copies rows other than the one it
    // updates.
    EXPECT_EQ(Row(out, 0, kStatusField)[0], 0.0f) << "other slots are copied";
    const float* point = Row(out, 1, kFirstPointField);
    // The body point is compared with the raw hip, not the filtered value, so points are stored
    // unfiltered.
    EXPECT_NEAR(point[0], hip.x, 1e-4f) << "body points are kept in frame units, frame " << frame;
    EXPECT_NEAR(point[1], hip.y, 1e-4f);
    // Logistic of the logits 2 and 4 written in LandmarkAnswer: about 0.881 and 0.982.
    EXPECT_NEAR(point[2], 1.0f / (1.0f + std::exp(-2.0f)), 1e-5f) << "visibility";
    EXPECT_NEAR(point[3], 1.0f / (1.0f + std::exp(-4.0f)), 1e-5f) << "presence";
    // The GPU goes on from its own crop, as the track does.
    crop = {{gpuCrop[0], gpuCrop[1]}, gpuCrop[2], gpuCrop[3]};
  }
  // After the walk the crop has caught up with the performer.
  EXPECT_NEAR(crop.centre.x, 0.9f, 0.02f);
  pass.Clean();
}

TEST_F(StageTrackingGLTest, ATrackEndsWhenPresenceFailsOrAnOlderTrackHoldsItsPerson) {
  const Crop crop = CropFromAxis({0.8f, 0.7f}, {0.8f, 0.4f});
  // A second crop 0.3 to the right, which the "present" and "gone" cases treat as another person.
  Crop beside = crop;
  beside.centre.x += 0.3f;
  struct Case {
    const char* name;
    float presence;
    Crop otherTrack;
    float otherAge;
    bool survives;
  };
  for (Case c : {Case{"present", 0.9f, beside, 50, true}, Case{"gone", 0.3f, beside, 50, false},
                 Case{"an older track on the same person", 0.9f, crop, 50, false},
                 Case{"a younger track on the same person", 0.9f, crop, 2, true}}) {
    std::vector<float> state(size_t(kTrackFields) * kTrackSlots * 4, 0.0f);
    // Slot 2 is age 10. The other track at age 50 is older and ends it when on the same crop,
    // while age 2 is younger and leaves it live.
    SetTrack(state, 2, crop, 10.0f, 0);
    SetTrack(state, 3, c.otherTrack, c.otherAge, 0);
    // The filter's history: the body stood here.
    for (int field : {kLastRawField, kValueField}) {
      // Writes the same hip and top into both filter fields, so the filter sees no motion this
      // run.
      float* row = &state[(size_t(2) * kTrackFields + size_t(field)) * 4];
      row[0] = 0.8f, row[1] = 0.7f, row[2] = 0.8f, row[3] = 0.4f;
    }
    UploadTarget(state_[0], state);
    const LandmarkAnswer answer(crop, {0.8f, 0.7f}, {0.8f, 0.4f}, c.presence);
    TrackUpdatePass pass;
    ASSERT_TRUE(pass.Init());
    TrackUpdatePass::Inputs inputs;
    inputs.trackState = state_[0].Texture();
    inputs.landmarks = answer.landmarks.Name();
    inputs.presence = answer.presence.Name();
    inputs.slot = 2;
    pass.Run(quad_, inputs, state_[1]);
    const std::vector<float> out = ReadTarget(state_[1]);
    EXPECT_EQ(Row(out, 2, kStatusField)[0], c.survives ? 1.0f : 0.0f) << c.name;
    // The second status value holds the presence as given, even when the track ends.
    EXPECT_NEAR(Row(out, 2, kStatusField)[1], c.presence, 1e-6f) << c.name;
    // Slot 2's run never ends slot 3, even when slot 3 is the track that doubles it.
    EXPECT_EQ(Row(out, 3, kStatusField)[0], 1.0f) << c.name << ": the other track stays";
    pass.Clean();
  }
}

// Segmentation logits of a crop: a disc of radius 0.3 around the crop's centre.
std::vector<float> DiscLogits() {
  // A logit of 40·(0.3 - r): 12 at the centre, 0 at r = 0.3, where the probability is 0.5, and -4
  // at r = 0.4.
  std::vector<float> logits(size_t(kSegmentationSize) * kSegmentationSize);
  for (int y = 0; y < kSegmentationSize; ++y) {
    for (int x = 0; x < kSegmentationSize; ++x) {
      const float u = (float(x) + 0.5f) / kSegmentationSize - 0.5f, v = (float(y) + 0.5f) / kSegmentationSize - 0.5f;
      logits[size_t(y) * kSegmentationSize + size_t(x)] = 40.0f * (0.3f - std::sqrt(u * u + v * v));
    }
  }
  return logits;
}

float Logistic(float x) { return 1.0f / (1.0f + std::exp(-x)); }

// The union pass's sum in C++: bilinear over the crop's probabilities, 0 outside the crop.
float WarpedProbability(const std::vector<float>& logits, const Crop& crop, Point frame) {
  const Point uv = CropFromFrame(crop, frame);
  // Frame points outside the crop's unit square add nothing.
  if (uv.x < 0 || uv.y < 0 || uv.x > 1 || uv.y > 1) return 0.0f;
  const float last = float(kSegmentationSize - 1);
  // Texel centres sit at (i + 0.5)/size, so half a texel is subtracted and the result clamped to
  // the edge texels. For example, uv.x = 0 gives -0.5, which is clamped to 0.
  const float px = std::clamp(uv.x * kSegmentationSize - 0.5f, 0.0f, last);
  const float py = std::clamp(uv.y * kSegmentationSize - 0.5f, 0.0f, last);
  // x1 and y1 stay on the last texel at the far edge, where fx or fy is then 0.
  const int x0 = int(px), y0 = int(py), x1 = std::min(x0 + 1, kSegmentationSize - 1), y1 = std::min(y0 + 1, kSegmentationSize - 1);
  // Each texel's logit is turned into a probability before blending, so probabilities are
  // interpolated rather than logits.
  auto p = [&](int x, int y) { return Logistic(logits[size_t(y) * kSegmentationSize + size_t(x)]); };
  const float fx = px - float(x0), fy = py - float(y0);
  return (p(x0, y0) * (1 - fx) + p(x1, y0) * fx) * (1 - fy) + (p(x0, y1) * (1 - fx) + p(x1, y1) * fx) * fy;
}

TEST_F(StageTrackingGLTest, TheMatteIsTheUnionOfTheTracksSegmentationsWarpedIntoTheFrame) {
  constexpr int kGridW = 96, kGridH = 54;
  // Slot 0 is turned 0.3, slot 1 is upright near the right, and slot 2 is the track whose presence
  // fails below.
  const Crop left{{0.5f, 0.55f}, 0.6f, 0.3f}, right{{1.3f, 0.5f}, 0.5f, 0.0f}, lost{{0.9f, 0.3f}, 0.4f, 0.0f};
  std::vector<float> state(size_t(kTrackFields) * kTrackSlots * 4, 0.0f);
  SetTrack(state, 0, left, 5, 0);
  SetTrack(state, 1, right, 5, 0);
  SetTrack(state, 2, lost, 5, 0);
  UploadTarget(state_[0], state);
  const std::vector<float> logits = DiscLogits();
  ffglex::GLTexture segmentation = TensorTexture(kSegmentationSize, kSegmentationSize, 1, logits);
  ffglex::GLTexture present = TensorTexture(1, 1, 1, {0.9f}), absent = TensorTexture(1, 1, 1, {0.2f});
  // One target per slot run. Each run after the first reads the one before through previousUnion.
  gpu::RenderTarget unions[3];
  for (gpu::RenderTarget& target : unions) ASSERT_TRUE(target.Create(kGridW, kGridH, GL_RGBA32F));
  MatteUnionPass pass;
  ASSERT_TRUE(pass.Init());
  MatteUnionPass::Inputs inputs;
  inputs.trackState = state_[0].Texture();
  inputs.segmentation = segmentation.Name();
  inputs.presence = present.Name();
  inputs.aspect = kAspect;
  inputs.slot = 0;
  pass.Run(quad_, inputs, unions[0]);
  inputs.previousUnion = unions[0].Texture();
  inputs.slot = 1;
  pass.Run(quad_, inputs, unions[1]);
  // A third track whose presence fails adds nothing.
  inputs.previousUnion = unions[1].Texture();
  inputs.presence = absent.Name();
  inputs.slot = 2;
  pass.Run(quad_, inputs, unions[2]);
  const std::vector<float> out = ReadTarget(unions[2]);
  int keyed = 0;
  for (int y = 0; y < kGridH; ++y) {
    for (int x = 0; x < kGridW; ++x) {
      // Maps a grid texel's centre to frame units: x is scaled by the aspect and y is flipped,
      // because row 0 is the bottom of the frame.
      const Point frame{(float(x) + 0.5f) / kGridW * kAspect, 1.0f - (float(y) + 0.5f) / kGridH};
      // The union is the larger of the two discs' probabilities at each point. The lost slot adds
      // nothing.
      const float expected = std::max(WarpedProbability(logits, left, frame), WarpedProbability(logits, right, frame));
      // Float sums near 1 and the GPU's exp.
      ASSERT_NEAR(out[(size_t(y) * kGridW + size_t(x)) * 4], expected, 1e-4f) << x << "," << y;
      keyed += expected > 0.5f;
    }
  }
  // More than 200 of the 96 x 54 = 5184 texels must lie inside a disc, so both discs are really
  // compared.
  EXPECT_GT(keyed, 200) << "both discs are keyed";
  pass.Clean();
  for (gpu::RenderTarget& target : unions) target.Destroy();
}

TEST_F(StageTrackingGLTest, TheMatteSettlesWhereUnsureAndIsEmptyWithoutTracks) {
  constexpr int kW = 8, kH = 1;
  gpu::RenderTarget tracksUnion, previous, settled;
  ASSERT_TRUE(tracksUnion.Create(kW, kH, GL_RGBA32F));
  ASSERT_TRUE(previous.Create(kW, kH, GL_RGBA32F));
  ASSERT_TRUE(settled.Create(kW, kH, GL_RGBA32F));
  const float now[kW] = {0.0f, 1.0f, 0.5f, 0.45f, 0.6f, 0.9f, 0.2f, 0.5f};
  const float before[kW] = {1.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.1f, 0.9f, 0.5f};
  std::vector<float> a, b;
  for (int i = 0; i < kW; ++i) {
    a.insert(a.end(), {now[i], 0, 0, 1});
    b.insert(b.end(), {before[i], 0, 0, 1});
  }
  UploadTarget(tracksUnion, a);
  UploadTarget(previous, b);
  MatteSettlePass pass;
  ASSERT_TRUE(pass.Init());
  pass.Run(quad_, tracksUnion.Texture(), previous.Texture(), settled);
  std::vector<float> out = ReadTarget(settled);
  for (int i = 0; i < kW; ++i) {
    // Certainty is a polynomial in (now - 0.5)², capped at 1. now = 0 gives x = 0.25 and certainty
    // ≈ 1.0, while now = 0.5 gives 0.
    const float t = now[i] - 0.5f, x = t * t;
    const float certainty = std::min(1.0f, x * (5.68842f + x * (-0.748699f + x * (-57.8051f + x * (291.309f - 624.717f * x)))));
    // Moves toward the previous value by (1 - certainty) · 0.7. Texel 2 gives 0.5 + (1 - 0.5) ·
    // 0.7 = 0.85.
    const float expected = now[i] + (before[i] - now[i]) * (1.0f - certainty) * 0.7f;
    EXPECT_NEAR(out[size_t(i) * 4], expected, 1e-5f) << "texel " << i;
  }
  EXPECT_NEAR(out[0], 0.0f, 1e-3f) << "a sure background stays";
  EXPECT_NEAR(out[2 * 4], 0.85f, 1e-5f) << "an unsure pixel keeps 70 % of its last value";
  // No track ran: nothing is keyed, and with no history neither.
  pass.Run(quad_, 0, 0, settled);
  out = ReadTarget(settled);
  for (int i = 0; i < kW; ++i) EXPECT_EQ(out[size_t(i) * 4], 0.0f);
  pass.Clean();
  tracksUnion.Destroy();
  previous.Destroy();
  settled.Destroy();
}

}  // namespace
}  // namespace vyr::test
