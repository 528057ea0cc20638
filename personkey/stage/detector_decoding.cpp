/*
 * Gives the C++ reference for the detector's decoding. It builds the anchor centres once, turns
 * one anchor's raw values and logit into a Detection, and merges the overlapping detections.
 * MergeOverlapping expects candidates already decoded with DecodeCandidate, in anchor order.
 */
#include "personkey/stage/detector_decoding.h"

#include <algorithm>
#include <cmath>

namespace vyr::personkey::stage {

namespace {

struct FeatureMap {
  int stride;
  int anchorsPerCell;
};
// Strides 8, 16, 32, 32, 32 with two anchors each; maps of one stride share their grid.
constexpr FeatureMap kFeatureMaps[] = {{8, 2}, {16, 2}, {32, 6}};

std::vector<Point> MakeAnchors() {
  std::vector<Point> anchors;
  anchors.reserve(kAnchorCount);
  for (const FeatureMap& map : kFeatureMaps) {
    const int cells = kDetectorInputSize / map.stride;
    for (int y = 0; y < cells; ++y) {
      for (int x = 0; x < cells; ++x) {
        for (int a = 0; a < map.anchorsPerCell; ++a) {
          // The cell centre is in square units. For example, the first anchor of stride 8 lies at
          // 0.5/28 ≈ 0.0179. Every anchor of a cell shares its centre.
          anchors.push_back({(float(x) + 0.5f) / float(cells), (float(y) + 0.5f) / float(cells)});
        }
      }
    }
  }
  return anchors;
}

}  // namespace

const std::vector<Point>& DetectorAnchors() {
  // The anchors are built on the first call and shared after that. Static initialisation happens
  // once, even across threads.
  static const std::vector<Point> anchors = MakeAnchors();
  return anchors;
}

float DetectionScore(float logit) {
  // This is the same clip the shaders get through the kScoreClip constant, so both sides score
  // alike.
  const float clipped = std::clamp(logit, -kScoreClip, kScoreClip);
  return 1.0f / (1.0f + std::exp(-clipped));
}

Detection DecodeCandidate(const float (&raw)[kDetectionValues], float logit, Point anchor) {
  constexpr float kPixel = 1.0f / float(kDetectorInputSize);
  Detection d;
  // Raw offsets are in input pixels. For example, raw[0] = 11.2 moves the centre 11.2/224 = 0.05
  // right of the anchor. Width and height are scaled only.
  d.box = {raw[0] * kPixel + anchor.x, raw[1] * kPixel + anchor.y, raw[2] * kPixel, raw[3] * kPixel};
  for (int k = 0; k < kDetectionKeypoints; ++k) {
    d.keypoints[size_t(k)] = {raw[4 + 2 * k] * kPixel + anchor.x, raw[5 + 2 * k] * kPixel + anchor.y};
  }
  d.score = DetectionScore(logit);
  return d;
}

std::vector<Detection> MergeOverlapping(const std::vector<Detection>& candidates) {
  // Ties go to the earlier candidate, as on the GPU.
  auto stronger = [&](size_t j, size_t i) {
    return candidates[j].score > candidates[i].score || (candidates[j].score == candidates[i].score && j < i);
  };
  std::vector<Detection> kept;
  for (size_t i = 0; i < candidates.size(); ++i) {
    const Detection& leader = candidates[i];
    // A candidate below the threshold neither leads nor joins any average.
    if (leader.score < kDetectionThreshold) continue;
    bool overlapped = false;
    Detection sum;
    sum.box = {0, 0, 0, 0};
    float weight = 0;
    // The loop stops at the first stronger overlapping candidate, because that alone drops the
    // leader. A leader with a positive-area box meets itself here (overlap 1), so its own box is
    // in the average.
    for (size_t j = 0; j < candidates.size() && !overlapped; ++j) {
      const Detection& other = candidates[j];
      // The overlap must exceed 0.3 strictly. An overlap of exactly 0.3 neither suppresses nor
      // joins.
      if (other.score < kDetectionThreshold || IntersectionOverUnion(leader.box, other.box) <= kSuppressionOverlap) {
        continue;
      }
      // Example: A has score 0.9 and B has 0.6, with an overlap of 0.5. B meets A as stronger and
      // is dropped. A averages its box with B's, with cx = (0.9*A.cx + 0.6*B.cx)/1.5.
      if (j != i && stronger(j, i)) overlapped = true;
      const float w = other.score;
      sum.box.cx += w * other.box.cx;
      sum.box.cy += w * other.box.cy;
      sum.box.width += w * other.box.width;
      sum.box.height += w * other.box.height;
      for (size_t k = 0; k < sum.keypoints.size(); ++k) {
        sum.keypoints[k].x += w * other.keypoints[k].x;
        sum.keypoints[k].y += w * other.keypoints[k].y;
      }
      weight += w;
    }
    if (overlapped) continue;
    Detection merged;
    merged.box = {sum.box.cx / weight, sum.box.cy / weight, sum.box.width / weight, sum.box.height / weight};
    for (size_t k = 0; k < merged.keypoints.size(); ++k) {
      merged.keypoints[k] = {sum.keypoints[k].x / weight, sum.keypoints[k].y / weight};
    }
    // The merged detection keeps the leader's score, not an average.
    merged.score = leader.score;
    kept.push_back(merged);
  }
  // Stable sorting keeps anchor order among equal scores.
  std::stable_sort(kept.begin(), kept.end(), [](const Detection& a, const Detection& b) { return a.score > b.score; });
  return kept;
}

}  // namespace vyr::personkey::stage
