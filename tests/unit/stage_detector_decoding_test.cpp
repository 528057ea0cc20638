// The person detector's anchors, decoding and merging of overlapping candidates, without GL.
#include <gtest/gtest.h>

#include <vector>

#include "personkey/stage/detector_decoding.h"

namespace vyr::test {
namespace {

using namespace personkey::stage;

constexpr float kTolerance = 1e-6f;  // one float rounding of values near 1

// The 28x28 cells hold anchors 0-1567, the 14x14 cells 1568-1959 and the 7x7 cells 1960-2253.
// Centres are (column + 0.5) / cells. Index 56 = 28 * 2 starts row 1, and 1965 is the sixth anchor
// of the first 7x7 cell.
TEST(StageDetectorDecodingTest, AnchorsFollowTheDetectorsFeatureMaps) {
  const std::vector<Point>& anchors = DetectorAnchors();
  ASSERT_EQ(anchors.size(), size_t(kAnchorCount));
  struct Case {
    int index;
    Point centre;
  };
  // 28x28 cells of two anchors, then 14x14 of two, then 7x7 of six.
  for (Case c : {Case{0, {0.5f / 28, 0.5f / 28}}, Case{1, {0.5f / 28, 0.5f / 28}}, Case{2, {1.5f / 28, 0.5f / 28}},
                 Case{56, {0.5f / 28, 1.5f / 28}}, Case{1567, {27.5f / 28, 27.5f / 28}},
                 Case{1568, {0.5f / 14, 0.5f / 14}}, Case{1959, {13.5f / 14, 13.5f / 14}},
                 Case{1960, {0.5f / 7, 0.5f / 7}}, Case{1965, {0.5f / 7, 0.5f / 7}}, Case{1966, {1.5f / 7, 0.5f / 7}},
                 Case{2253, {6.5f / 7, 6.5f / 7}}}) {
    EXPECT_NEAR(anchors[size_t(c.index)].x, c.centre.x, kTolerance) << "anchor " << c.index;
    EXPECT_NEAR(anchors[size_t(c.index)].y, c.centre.y, kTolerance) << "anchor " << c.index;
  }
}

// The score is 1 / (1 + e^-x), so 2 gives 0.8808; anything past kScoreClip scores like the clip.
TEST(StageDetectorDecodingTest, ScoresAreClippedLogistics) {
  EXPECT_FLOAT_EQ(DetectionScore(0.0f), 0.5f);
  EXPECT_NEAR(DetectionScore(2.0f), 0.8807971f, kTolerance);
  EXPECT_EQ(DetectionScore(1e4f), DetectionScore(kScoreClip));
  EXPECT_EQ(DetectionScore(-1e4f), DetectionScore(-kScoreClip));
  EXPECT_LT(DetectionScore(-1e4f), 1e-6f);
}

TEST(StageDetectorDecodingTest, BoxesAndKeypointsAreInputPixelsFromTheAnchor) {
  // The raw values are a box centre offset, width and height, then x, y keypoint pairs, all in
  // 224-pixel units added to the anchor. So cx = 0.25 + 22.4 / 224 = 0.35, and keypoint 1's x =
  // 0.25 + 11.2 / 224 = 0.3.
  const float raw[kDetectionValues] = {22.4f, -11.2f, 44.8f, 112, 0, 0, 11.2f, -56, 1, 2, 3, 4};
  const Detection d = DecodeCandidate(raw, 0.0f, {0.25f, 0.5f});
  EXPECT_NEAR(d.box.cx, 0.35f, kTolerance);
  EXPECT_NEAR(d.box.cy, 0.45f, kTolerance);
  EXPECT_NEAR(d.box.width, 0.2f, kTolerance);
  EXPECT_NEAR(d.box.height, 0.5f, kTolerance);
  EXPECT_NEAR(d.keypoints[0].x, 0.25f, kTolerance);
  EXPECT_NEAR(d.keypoints[0].y, 0.5f, kTolerance);
  EXPECT_NEAR(d.keypoints[1].x, 0.3f, kTolerance);
  EXPECT_NEAR(d.keypoints[1].y, 0.25f, kTolerance);
  EXPECT_NEAR(d.keypoints[3].y, 0.5f + 4.0f / 224, kTolerance);
  EXPECT_FLOAT_EQ(d.score, 0.5f);
}

// Box at y 0.5 with height 0.6, and the first two keypoints share hipX, so a merge shows in both
// the box and the keypoint averages.
Detection Candidate(float cx, float width, float score, float hipX) {
  Detection d;
  d.box = {cx, 0.5f, width, 0.6f};
  d.keypoints[0] = {hipX, 0.6f};
  d.keypoints[1] = {hipX, 0.2f};
  d.score = score;
  return d;
}

TEST(StageDetectorDecodingTest, OverlappingCandidatesMergeWeightedByScore) {
  // Two boxes of one person (overlap 0.67), a weak one below the threshold and a second person.
  const std::vector<Detection> kept = MergeOverlapping({Candidate(0.30f, 0.2f, 0.6f, 0.32f), Candidate(0.32f, 0.2f, 0.9f, 0.30f),
                                                        Candidate(0.31f, 0.2f, 0.4f, 0.9f), Candidate(0.75f, 0.2f, 0.7f, 0.75f)});
  // The 0.4 candidate is dropped. The 0.6 and 0.9 ones merge, keeping score 0.9 and averaging
  // positions by score, for example cx = (0.18 + 0.288) / 1.5 = 0.312. The strongest result comes
  // first.
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_FLOAT_EQ(kept[0].score, 0.9f);
  EXPECT_NEAR(kept[0].box.cx, (0.6f * 0.30f + 0.9f * 0.32f) / 1.5f, kTolerance);
  EXPECT_NEAR(kept[0].keypoints[0].x, (0.6f * 0.32f + 0.9f * 0.30f) / 1.5f, kTolerance);
  EXPECT_NEAR(kept[0].keypoints[1].y, 0.2f, kTolerance);
  EXPECT_FLOAT_EQ(kept[1].score, 0.7f);
  EXPECT_NEAR(kept[1].box.cx, 0.75f, kTolerance);
}

TEST(StageDetectorDecodingTest, EqualScoresKeepTheEarlierAndNothingBelowTheThresholdIsKept) {
  const std::vector<Detection> equal = MergeOverlapping({Candidate(0.3f, 0.2f, 0.8f, 0.3f), Candidate(0.31f, 0.2f, 0.8f, 0.3f)});
  ASSERT_EQ(equal.size(), 1u);
  EXPECT_NEAR(equal[0].box.cx, 0.305f, kTolerance);
  // 0.49 is below the score threshold, so even a lone candidate is dropped.
  EXPECT_TRUE(MergeOverlapping({Candidate(0.3f, 0.2f, 0.49f, 0.3f)}).empty());
  EXPECT_TRUE(MergeOverlapping({}).empty());
}

TEST(StageDetectorDecodingTest, ACandidateOverlappedOnlyByASuppressedOneGoesToo) {
  // 0.9 overlaps 0.8 (IoU 0.43), 0.8 overlaps 0.7, 0.9 and 0.7 do not overlap: the local rule
  // keeps only the strongest.
  const std::vector<Detection> kept = MergeOverlapping({Candidate(0.30f, 0.2f, 0.9f, 0.3f), Candidate(0.38f, 0.2f, 0.8f, 0.4f),
                                                        Candidate(0.46f, 0.2f, 0.7f, 0.5f)});
  // The 0.7 candidate touches only the 0.8 one, which the 0.9 one absorbs, so the 0.7 one is gone
  // as well.
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_FLOAT_EQ(kept[0].score, 0.9f);
}

}  // namespace
}  // namespace vyr::test
