/*
 * Maps each model enum to the bytes of its model file, which are linked in from generated sources
 * declared below. Each case returns only a pointer and a size, so no bytes are copied.
 */
#include "network/models/embedded_models.h"

namespace vyr::embedded {
// Defined in the sources generated from the model files.
extern const unsigned char kSelfieSegmentation[];
extern const std::size_t kSelfieSegmentationSize;
extern const unsigned char kSelfieSegmentationLandscape[];
extern const std::size_t kSelfieSegmentationLandscapeSize;
extern const unsigned char kPoseDetection[];
extern const std::size_t kPoseDetectionSize;
extern const unsigned char kPoseLandmarkLite[];
extern const std::size_t kPoseLandmarkLiteSize;
extern const unsigned char kPoseLandmarkFull[];
extern const std::size_t kPoseLandmarkFullSize;
}  // namespace vyr::embedded

namespace vyr::network {

// Picks the selfie-segmentation bytes for a person model: FullBody gets the square model and Fast
// gets the landscape one.
ModelBytes EmbeddedModel(PersonModel model) {
  switch (model) {
    case PersonModel::FullBody:
      return {embedded::kSelfieSegmentation, embedded::kSelfieSegmentationSize};
    case PersonModel::Fast:
      return {embedded::kSelfieSegmentationLandscape, embedded::kSelfieSegmentationLandscapeSize};
  }
  // Reached only for a value outside the listed cases; it returns a null pointer and zero size
  // that callers can test.
  return {};
}

// Follows the same pattern for the pose models: the detector and the two landmark variants each
// map to their own embedded array.
ModelBytes EmbeddedModel(PoseModel model) {
  switch (model) {
    case PoseModel::Detector: return {embedded::kPoseDetection, embedded::kPoseDetectionSize};
    case PoseModel::LandmarkLite: return {embedded::kPoseLandmarkLite, embedded::kPoseLandmarkLiteSize};
    case PoseModel::LandmarkFull: return {embedded::kPoseLandmarkFull, embedded::kPoseLandmarkFullSize};
  }
  return {};
}

}  // namespace vyr::network
