#pragma once
// A network as the stage mode runs it: on an input tensor its own pass writes (the
// detector's letterboxed frame, a track's crop), its outputs read by the next passes.
#include <GL/glew.h>

#include "personkey/stage/stage_picture.h"

namespace vyr::personkey::stage {

class StageNetwork {
 public:
  virtual ~StageNetwork() = default;
  // The input tensor: an RGBA32F 2D array texture, layer 0 channels 0 to 3, texel (x, y)
  // the tensor's pixel (x, y), row 0 the top; InputSize() square.
  virtual GLuint InputTensor() const = 0;
  virtual int InputSize() const = 0;
  // Runs the graph from the input tensor as it stands; false when it cannot. Leaves the GL
  // state as it found it.
  virtual bool Run() = 0;
  // Graph output `index` as an array texture in the input's layout, valid until the next Run.
  virtual GLuint Output(int index) const = 0;
};

// The whole-frame selfie answer, asked for on the frames the detector runs: its blobs seed
// tracks the detector misses.
class WholeFrameMatte {
 public:
  virtual ~WholeFrameMatte() = default;
  // A probability texture stretched over the frame (R, rows up the frame, linear filtering),
  // valid until the next call; 0 when there is none. Leaves the GL state as it found it.
  virtual GLuint Probability(const StagePicture& picture) = 0;
};

// The outputs the stage mode reads, by index.
enum DetectorOutput { kDetectorBoxes = 0, kDetectorScores = 1 };
enum LandmarkOutput { kLandmarks = 0, kPresence = 1, kSegmentation = 2 };

}  // namespace vyr::personkey::stage
