// The stage mode's detection passes on hand-made detector answers: the letterboxed input,
// the candidates kept and merged against the C++ rule, and free slots seeded from them.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "framework/gpu/render_target.h"
#include "kit/ffglex/FFGLScreenQuad.h"
#include "personkey/stage/detection_passes.h"
#include "personkey/stage/detector_decoding.h"
#include "personkey/stage/stage_geometry.h"
#include "personkey/stage/stage_track_state.h"
#include "personkey/stage/tensor_input_passes.h"
#include "tests/gl/gpu_test_support.h"
#include "tests/support/stage_tensor_textures.h"
#include "tests/support/gl_test.h"

namespace vyr::test {
namespace {

using namespace personkey::stage;

// Width over height of every frame in these tests; a 16 by 9 frame letterboxed into the 224-texel
// square fills 224 * 9 / 16 = 126 rows, with 49 empty rows above and below.
constexpr float kAspect = 16.0f / 9.0f;
// Float sums of a few hundred terms in frame units near 1.
constexpr float kTolerance = 1e-4f;

// Each test gets one screen quad, made before it runs and released after it, so a pass never
// outlives the quad it drew with.
class StageDetectionGLTest : public GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    ASSERT_TRUE(quad_.Initialise());
  }
  void TearDown() override {
    quad_.Release();
    // Checked after the release, so one check covers every pass the test ran as well as the
    // teardown.
    EXPECT_NO_GL_ERROR("the detection passes");
    GLTest::TearDown();
  }
  ffglex::FFGLScreenQuad quad_;
};

// The picture is premultiplied: red 0.5 at alpha 0.5 is full red, and the expected values take it
// to 1 and a zero channel to -1, while the letterbox bars stay 0 in every channel.
TEST_F(StageDetectionGLTest, TheDetectorSeesTheWholeFrameLetterboxedInMinusOneToOne) {
  // Top half red, bottom half blue, half transparent (premultiplied).
  constexpr int kW = 32, kH = 18;
  gpu::RenderTarget picture;
  ASSERT_TRUE(picture.Create(kW, kH, GL_RGBA32F));
  std::vector<float> texels;
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      // Texture row 0 is the bottom, so rows from kH / 2 up form the picture's upper half, which
      // must land in the tensor's upper rows.
      const bool top = y >= kH / 2;  // rows bottom first
      texels.insert(texels.end(), {top ? 0.5f : 0.0f, 0.0f, top ? 0.0f : 0.5f, 0.5f});
    }
  }
  UploadTarget(picture, texels);
  // Filled with 7 so that any texel the pass failed to write reads as 7, far from every expected
  // value.
  ffglex::GLTexture tensor = TensorTexture(kDetectorInputSize, kDetectorInputSize, 4,
                                           std::vector<float>(kDetectorInputSize * kDetectorInputSize * 4, 7.0f));
  TensorLayerTarget target;
  ASSERT_TRUE(target.Attach(tensor.Name(), kDetectorInputSize, kDetectorInputSize));
  DetectorInputPass pass;
  ASSERT_TRUE(pass.Init());
  StagePicture stage;
  stage.texture = picture.Texture();
  // Half a texel of the 32 by 18 picture on each axis: 0.5 / 32 and 0.5 / 18.
  stage.halfTexel[0] = 0.5f / kW;
  stage.halfTexel[1] = 0.5f / kH;
  stage.aspect = kAspect;
  pass.Run(quad_, stage, target);
  const std::vector<float> out = ReadFramebuffer(target.Framebuffer(), kDetectorInputSize, kDetectorInputSize);
  // Reads column 100 of a tensor row; texels are RGBA floats stored row by row, so the index is
  // (row * 224 + 100) * 4 + channel.
  auto at = [&](int row, int channel) { return out[(size_t(row) * kDetectorInputSize + 100) * 4 + size_t(channel)]; };
  // The frame fills rows 49 to 174 of the square (224 * 9 / 16 = 126 rows); tensor row 0 is the top.
  struct Case {
    int row;
    float red, blue;
  };
  // Rows 48 and 176 lie just outside the frame's rows 49 to 174, and 52 and 171 just inside; 100
  // falls in the red half and 130 in the blue half, either side of row 112.
  for (Case c : {Case{0, 0, 0}, Case{48, 0, 0}, Case{52, 1, -1}, Case{100, 1, -1}, Case{130, -1, 1},
                 Case{171, -1, 1}, Case{176, 0, 0}, Case{223, 0, 0}}) {
    EXPECT_NEAR(at(c.row, 0), c.red, 1e-5f) << "row " << c.row;
    // Green is zero in both halves, so it reads -1 wherever the frame is and 0 in the bars.
    EXPECT_NEAR(at(c.row, 1), c.red == 0 ? 0.0f : -1.0f, 1e-5f) << "row " << c.row;
    EXPECT_NEAR(at(c.row, 2), c.blue, 1e-5f) << "row " << c.row;
  }
  pass.Clean();
  target.Reset();
  picture.Destroy();
}

// A detector answer: every anchor a sure "nobody" but the given ones, each pointing at a
// person's box and keypoints (square units).
struct Answer {
  // Twelve values per anchor, all zero; every score starts at a logit of -1000, which any sigmoid
  // turns into a score of zero.
  std::vector<float> boxes = std::vector<float>(size_t(kAnchorCount) * kDetectionValues, 0.0f);
  std::vector<float> scores = std::vector<float>(size_t(kAnchorCount), -1000.0f);

  // Stores the box centre and both keypoints as offsets from the anchor and the box size, all in
  // texels of the 224 square; a centre at 0.30 over an anchor at 0.25 becomes 0.05 * 224 = 11.2.
  void Add(int anchor, Box box, Point hip, Point top, float logit) {
    const Point a = DetectorAnchors()[size_t(anchor)];
    const float s = float(kDetectorInputSize);
    float* raw = &boxes[size_t(anchor) * kDetectionValues];
    const float values[kDetectionValues] = {(box.cx - a.x) * s, (box.cy - a.y) * s, box.width * s, box.height * s,
                                            (hip.x - a.x) * s,  (hip.y - a.y) * s,  (top.x - a.x) * s,
                                            (top.y - a.y) * s,  0.1f, 0.2f, 0.3f, 0.4f};
    for (int i = 0; i < kDetectionValues; ++i) raw[i] = values[i];
    scores[size_t(anchor)] = logit;
  }
  // Decodes every anchor on the CPU with DecodeCandidate and merges with MergeOverlapping, the
  // rule the GPU candidates are compared against.
  std::vector<Detection> Reference() const {
    std::vector<Detection> candidates;
    for (int i = 0; i < kAnchorCount; ++i) {
      float raw[kDetectionValues];
      for (int k = 0; k < kDetectionValues; ++k) raw[k] = boxes[size_t(i) * kDetectionValues + size_t(k)];
      candidates.push_back(DecodeCandidate(raw, scores[size_t(i)], DetectorAnchors()[size_t(i)]));
    }
    return MergeOverlapping(candidates);
  }
};

// Two people: three overlapping answers for the left one, two for the right one, and a weak one.
Answer TwoPeople() {
  Answer answer;
  answer.Add(800, {0.30f, 0.50f, 0.12f, 0.40f}, {0.30f, 0.55f}, {0.30f, 0.33f}, 2.0f);
  answer.Add(801, {0.31f, 0.50f, 0.12f, 0.41f}, {0.31f, 0.56f}, {0.31f, 0.35f}, 1.0f);
  answer.Add(1700, {0.30f, 0.49f, 0.13f, 0.40f}, {0.29f, 0.55f}, {0.30f, 0.32f}, 0.5f);
  answer.Add(900, {0.70f, 0.52f, 0.10f, 0.30f}, {0.70f, 0.56f}, {0.70f, 0.40f}, 3.0f);
  answer.Add(2000, {0.71f, 0.52f, 0.11f, 0.30f}, {0.71f, 0.57f}, {0.70f, 0.41f}, 0.2f);
  answer.Add(100, {0.10f, 0.30f, 0.05f, 0.10f}, {0.10f, 0.32f}, {0.10f, 0.28f}, -0.5f);
  return answer;
}

// Keypoint 0 is the hip and keypoint 1 the top, as Add stores them; both go from square units to
// frame units before the crop is built along their axis.
Crop CropOf(const Detection& d) {
  return CropFromAxis(FrameFromSquare(d.keypoints[0], kAspect), FrameFromSquare(d.keypoints[1], kAspect));
}

// Holds the tensor textures and the pass together; the destructor cleans the pass even when an
// assertion leaves the test early.
struct DetectionRun {
  ffglex::GLTexture boxes, scores;
  CandidatesPass candidates;

  bool Run(const ffglex::FFGLScreenQuad& quad, const Answer& answer) {
    boxes = TensorTexture(kAnchorCount, 1, kDetectionValues, answer.boxes);
    scores = TensorTexture(kAnchorCount, 1, 1, answer.scores);
    // Init must succeed before Run; a false return lets the caller assert on it.
    if (!candidates.Init()) return false;
    candidates.Run(quad, boxes.Name(), scores.Name(), kAspect);
    return true;
  }
  ~DetectionRun() { candidates.Clean(); }
};

TEST_F(StageDetectionGLTest, CandidatesAreKeptAndMergedAsTheCppRuleDoes) {
  const Answer answer = TwoPeople();
  const std::vector<Detection> expected = answer.Reference();
  ASSERT_EQ(expected.size(), 2u) << "the fixture holds two people";
  DetectionRun run;
  ASSERT_TRUE(run.Run(quad_, answer));
  const std::vector<float> out = ReadTarget(run.candidates.Candidates());
  std::vector<int> leaders;
  for (int i = 0; i < kAnchorCount; ++i) {
    // The candidates target holds kAnchorCount crop texels (centre x, centre y, side, angle)
    // followed by kAnchorCount score texels; a positive score marks an anchor kept after merging.
    if (out[(size_t(kAnchorCount) + size_t(i)) * 4] > 0.0f) leaders.push_back(i);
  }
  ASSERT_EQ(leaders.size(), expected.size());
  // Anchor 900 (the stronger person) comes first in the reference, 800 second.
  const int anchors[2] = {900, 800};
  for (size_t k = 0; k < 2; ++k) {
    const int anchor = anchors[k];
    EXPECT_NE(std::find(leaders.begin(), leaders.end(), anchor), leaders.end()) << "anchor " << anchor;
    const float* crop = &out[size_t(anchor) * 4];
    const Crop reference = CropOf(expected[k]);
    // The score must match the reference to 1e-6, while crop values get kTolerance for their float
    // sums.
    EXPECT_NEAR(out[(size_t(kAnchorCount) + size_t(anchor)) * 4], expected[k].score, 1e-6f);
    EXPECT_NEAR(crop[0], reference.centre.x, kTolerance) << "anchor " << anchor;
    EXPECT_NEAR(crop[1], reference.centre.y, kTolerance);
    EXPECT_NEAR(crop[2], reference.side, kTolerance);
    EXPECT_NEAR(crop[3], reference.angle, kTolerance);
  }
}

TEST_F(StageDetectionGLTest, NobodyLeavesNoCandidate) {
  DetectionRun run;
  ASSERT_TRUE(run.Run(quad_, Answer{}));
  const std::vector<float> out = ReadTarget(run.candidates.Candidates());
  // With every logit at -1000, each score texel must be exactly 0, not merely small.
  for (int i = 0; i < kAnchorCount; ++i) ASSERT_EQ(out[(size_t(kAnchorCount) + size_t(i)) * 4], 0.0f) << i;
}

TEST_F(StageDetectionGLTest, SelfieBlobsProposeUprightCropsAroundTheirExtent) {
  // Two keyed blocks of a frame-shaped mask: (x from, x to, y from, y to) in frame units.
  struct Block {
    float left, right, top, bottom;
  };
  // The second block lies right of the frame's middle: frame x runs from 0 to kAspect, about 1.78.
  const Block blocks[2] = {{0.4f, 0.6f, 0.3f, 0.8f}, {1.2f, 1.3f, 0.5f, 0.9f}};
  constexpr int kMaskW = 128, kMaskH = 72;
  std::vector<float> mask(size_t(kMaskW) * kMaskH * 4, 0.0f);
  for (int y = 0; y < kMaskH; ++y) {
    for (int x = 0; x < kMaskW; ++x) {
      // Mask x is scaled to frame units by kAspect; y counts down from the top, because texture
      // row 0 is the frame's bottom.
      const float fx = (float(x) + 0.5f) / kMaskW * kAspect, fy = 1.0f - (float(y) + 0.5f) / kMaskH;
      for (const Block& b : blocks) {
        if (fx > b.left && fx < b.right && fy > b.top && fy < b.bottom) mask[(size_t(y) * kMaskW + size_t(x)) * 4] = 1.0f;
      }
    }
  }
  gpu::RenderTarget selfie;
  ASSERT_TRUE(selfie.Create(kMaskW, kMaskH, GL_RGBA32F));
  UploadTarget(selfie, mask);
  BlobCandidatesPass pass;
  ASSERT_TRUE(pass.Init());
  pass.Run(quad_, selfie.Texture(), kAspect);
  const std::vector<float> out = ReadTarget(pass.Candidates());
  std::vector<int> proposed;
  // Score texels follow the kBlobBands crop texels; bands are collected in order, so the test
  // expects the left block's band first.
  for (int band = 0; band < kBlobBands; ++band) {
    if (out[(size_t(kBlobBands) + size_t(band)) * 4] > 0.0f) proposed.push_back(band);
  }
  ASSERT_EQ(proposed.size(), 2u);
  for (size_t k = 0; k < 2; ++k) {
    const Block& b = blocks[k];
    const float* crop = &out[size_t(proposed[k]) * 4];
    const float score = out[(size_t(kBlobBands) + size_t(proposed[k])) * 4];
    // The mask's texels and the pass's 64 rows and 4 samples a band quantise the extent.
    EXPECT_NEAR(crop[0], (b.left + b.right) / 2, 0.03f) << "blob " << k;
    EXPECT_NEAR(crop[1], (b.top + b.bottom) / 2, 0.03f) << "blob " << k;
    // For the first block, 0.5 high, the side is 2 * 0.55 * 0.5 = 0.55 times kCropScale.
    EXPECT_NEAR(crop[2], 2.0f * 0.55f * (b.bottom - b.top) * kCropScale, 0.05f) << "blob " << k;
    EXPECT_EQ(crop[3], 0.0f) << "upright";
    EXPECT_GT(score, 0.0f);
    EXPECT_LE(score, kBlobScore) << "below every detection";
  }
  pass.Clean();
  selfie.Destroy();
}

// A state with the given slots live, each on the given crop.
std::vector<float> State(const std::vector<std::pair<int, Crop>>& live) {
  // One row of kTrackFields RGBA texels per slot, all zero, which the test reads as a free slot.
  std::vector<float> state(size_t(kTrackFields) * kTrackSlots * 4, 0.0f);
  for (const auto& [slot, crop] : live) {
    float* row = &state[size_t(slot) * kTrackFields * 4];
    const float cropValues[4] = {crop.centre.x, crop.centre.y, crop.side, crop.angle};
    for (int i = 0; i < 4; ++i) row[kCropField * 4 + i] = cropValues[i];
    // The status field's first component at 1 marks the slot live; the seed pass's output is read
    // in the same place.
    row[kStatusField * 4] = 1.0f;
    row[kStatusField * 4 + 1] = 0.9f;
    row[kStatusField * 4 + 2] = 12.0f;
  }
  return state;
}

TEST_F(StageDetectionGLTest, FreeSlotsTakeTheStrongestPeopleNoTrackHolds) {
  const std::vector<Detection> people = TwoPeople().Reference();
  const Crop strong = CropOf(people[0]), weak = CropOf(people[1]);
  // At x 0.2 this crop is far from both people, so its slot holds nobody the detector found.
  Crop elsewhere = strong;
  elsewhere.centre.x = 0.2f;
  // Only 0.01 off, so the seed pass must still count the strong person as held.
  Crop nudged = strong;  // a live track on the strong person, a little off
  nudged.centre.x += 0.01f;
  struct Case {
    const char* name;
    std::vector<std::pair<int, Crop>> live;
    int performers;
    // Per slot: the crop it holds after seeding; null: free.
    std::vector<const Crop*> expected;
  };
  // With the strong person held in slot 1 and three performers, slot 0 takes the weak one and
  // slots 2 and 3 stay free; with someone else in slot 0 and two performers, only slot 1 is
  // seeded, with the strong person.
  const std::vector<Case> cases = {
      {"empty stage, one performer", {}, 1, {&strong, nullptr, nullptr, nullptr}},
      {"empty stage, four performers", {}, 4, {&strong, &weak, nullptr, nullptr}},
      {"the strong one tracked in slot 0", {{0, nudged}}, 4, {&nudged, &weak, nullptr, nullptr}},
      {"the strong one tracked in slot 1", {{1, nudged}}, 3, {&weak, &nudged, nullptr, nullptr}},
      {"someone else tracked in slot 0", {{0, elsewhere}}, 2, {&elsewhere, &strong, nullptr, nullptr}},
      {"both tracked", {{2, strong}, {3, weak}}, 4, {nullptr, nullptr, &strong, &weak}},
  };
  DetectionRun run;
  ASSERT_TRUE(run.Run(quad_, TwoPeople()));
  SeedTracksPass seed;
  ASSERT_TRUE(seed.Init());
  gpu::RenderTarget before, after;
  ASSERT_TRUE(before.Create(kTrackFields, kTrackSlots, GL_RGBA32F));
  ASSERT_TRUE(after.Create(kTrackFields, kTrackSlots, GL_RGBA32F));
  for (const Case& c : cases) {
    UploadTarget(before, State(c.live));
    // The candidates from one run serve every case; each case starts from a fresh upload to
    // `before` and overwrites `after`.
    seed.Run(quad_, before.Texture(), run.candidates.Candidates().Texture(), 0, c.performers, after);
    const std::vector<float> state = ReadTarget(after);
    for (int slot = 0; slot < kTrackSlots; ++slot) {
      const float* row = &state[size_t(slot) * kTrackFields * 4];
      const Crop* crop = c.expected[size_t(slot)];
      EXPECT_EQ(row[kStatusField * 4], crop ? 1.0f : 0.0f) << c.name << ", slot " << slot;
      if (!crop) continue;
      // Only the centre's x and the side are compared; the seeded crops differ from the live ones
      // in centre x.
      EXPECT_NEAR(row[kCropField * 4 + 0], crop->centre.x, kTolerance) << c.name << ", slot " << slot;
      EXPECT_NEAR(row[kCropField * 4 + 2], crop->side, kTolerance) << c.name << ", slot " << slot;
      // A slot is seeded when it was not live in the case's input state.
      const bool seeded = std::none_of(c.live.begin(), c.live.end(), [&](const auto& l) { return l.first == slot; });
      // A seeded track takes its first landmarks unfiltered.
      EXPECT_EQ(row[kStatusField * 4 + 3], seeded ? float(kSettlingRuns) : 0.0f) << c.name << ", slot " << slot;
    }
  }
  // Everything the test made is released before TearDown runs its GL error check.
  seed.Clean();
  before.Destroy();
  after.Destroy();
}

}  // namespace
}  // namespace vyr::test
