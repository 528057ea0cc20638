#pragma once
// The person detector's answer read as the stage mode reads it: 2254 SSD anchors over its
// 224x224 square input, each with a box, four keypoints and a score logit; candidates above
// the score threshold, each kept only when no stronger candidate overlaps it, and then
// averaged with the candidates that overlap it, weighted by score. This is the GPU's rule
// (detector_candidates.fs.glsl), a local one: each candidate looks only at the others, so one
// overlapped by a stronger candidate that is itself overlapped by a still stronger one goes,
// where a greedy pass in score order would keep it. People on a stage rarely make such a
// chain of boxes. Plain C++, no GL: the GPU passes' reference.
#include <array>
#include <vector>

#include "personkey/stage/stage_geometry.h"

namespace vyr::personkey::stage {

constexpr int kDetectorInputSize = 224;
constexpr int kAnchorCount = 2254;
constexpr int kDetectionValues = 12;  // box centre x, y, width, height; keypoints x, y
constexpr int kDetectionKeypoints = 4;
constexpr float kDetectionThreshold = 0.5f;
constexpr float kSuppressionOverlap = 0.3f;
// Logits beyond this are clipped before the logistic.
constexpr float kScoreClip = 100.0f;

// The whole-frame selfie answer's blobs seed tracks too (blob_candidates.fs.glsl), one
// candidate at most per column band, scored below every detection (at most kBlobScore) so a
// detected person is seeded first.
constexpr int kBlobBands = 32;
constexpr float kBlobScore = 0.45f;

// Anchor centres in square units, in the detector's output order: per feature map (strides
// 8, 16, then three maps of stride 32 that share one grid), row by row, two anchors a cell
// per map. Every anchor has the size 1: boxes are offsets in input pixels.
const std::vector<Point>& DetectorAnchors();

struct Detection {
  Box box;  // square units
  std::array<Point, kDetectionKeypoints> keypoints;  // square units; 0 mid-hip, 1 the body's circle
  float score = 0;
};

float DetectionScore(float logit);
Detection DecodeCandidate(const float (&raw)[kDetectionValues], float logit, Point anchor);

// The detections kept, strongest first.
std::vector<Detection> MergeOverlapping(const std::vector<Detection>& candidates);

}  // namespace vyr::personkey::stage
