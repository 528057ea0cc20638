#pragma once
// The landmark models' interface as the stage mode uses it: a 256x256 RGB crop in [0, 1]; 39
// points of (x, y, z, visibility, presence) in crop pixels, of which 33 and 34 are the
// auxiliary hip and top that make the next crop; a presence probability; 256x256
// segmentation logits of the crop.
namespace vyr::personkey::stage {

constexpr int kLandmarkInputSize = 256;
constexpr int kSegmentationSize = 256;
constexpr int kLandmarkPoints = 39;
constexpr int kBodyPoints = 33;
constexpr int kValuesPerPoint = 5;
constexpr int kAuxiliaryHip = 33;
constexpr int kAuxiliaryTop = 34;

}  // namespace vyr::personkey::stage
