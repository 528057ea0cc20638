#include "network/models/embedded_models.h"

namespace vyr::embedded {
// Defined in the sources generated from the model files.
extern const unsigned char kSelfieSegmentation[];
extern const std::size_t kSelfieSegmentationSize;
extern const unsigned char kSelfieSegmentationLandscape[];
extern const std::size_t kSelfieSegmentationLandscapeSize;
}  // namespace vyr::embedded

namespace vyr::network {

ModelBytes EmbeddedModel(PersonModel model) {
  switch (model) {
    case PersonModel::FullBody:
      return {embedded::kSelfieSegmentation, embedded::kSelfieSegmentationSize};
    case PersonModel::Fast:
      return {embedded::kSelfieSegmentationLandscape, embedded::kSelfieSegmentationLandscapeSize};
  }
  return {};
}

}  // namespace vyr::network
