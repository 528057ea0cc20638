#pragma once
// The stage mode's matte: performers found by the detector, each followed by its own track
// whose crop the landmark model reads, their segmentations warped back into one frame-shaped
// matte. Every frame: the detector (and the whole-frame selfie answer's blobs, when given)
// when a slot is free (every frame while nobody is tracked, then every kDetectionInterval
// frames), then per live slot the crop, the landmark model, the union and the track's
// update; then the matte settles against the last one.
// The tracks live on the GPU (stage_track_state.h); the CPU learns which slots are live a
// frame or two late through TrackReadback, and never waits for it.
// Owns its passes and targets from Init until Clean (with the context current).
#include <GL/glew.h>

#include "framework/gpu/ping_pong_pair.h"
#include "framework/gpu/render_target.h"
#include "kit/ffglex/FFGLScreenQuad.h"
#include "personkey/stage/detection_passes.h"
#include "personkey/stage/stage_matte_passes.h"
#include "personkey/stage/stage_network.h"
#include "personkey/stage/stage_picture.h"
#include "personkey/stage/tensor_input_passes.h"
#include "personkey/stage/track_readback.h"
#include "personkey/stage/track_update_pass.h"

namespace vyr::personkey::stage {

// Frames between detector runs while some performer is tracked and a slot is free.
constexpr int kDetectionInterval = 8;
// The matte grid's long side: fixed, so a 4K frame costs what a 1080p one does.
constexpr int kMatteGridLongSide = 512;

class StageTracker {
 public:
  struct Frame {
    StagePicture picture;
    int performers = 1;       // 1 to kTrackSlots
    float dt = 1.0f / 30.0f;  // seconds since the last frame
  };

  bool Init();
  void Clean();
  // Forgets every track and the matte's history.
  void Restart();

  // This frame's matte (probability in R, rows up the frame, GridWidth x GridHeight); 0
  // when a network fails or a target cannot be made.
  // `selfie` null: the detector alone seeds tracks.
  GLuint Run(const ffglex::FFGLScreenQuad& quad, const Frame& frame, StageNetwork& detector, StageNetwork& landmarks,
             WholeFrameMatte* selfie = nullptr);

  int GridWidth() const { return int(mattes_.targets[0].Width()); }
  int GridHeight() const { return int(mattes_.targets[0].Height()); }
  // The track state after the last Run (stage_track_state.h).
  GLuint TrackState() const { return state_.Current().Texture(); }
  // Frames the detector ran in since Init or Restart.
  int DetectorRuns() const { return detectorRuns_; }

 private:
  bool EnsureGrid(float aspect);
  bool DetectorDue(int performers, uint32_t knownLive);
  bool Detect(const ffglex::FFGLScreenQuad& quad, const Frame& frame, StageNetwork& detector, WholeFrameMatte* selfie);
  GLuint TrackSlot(const ffglex::FFGLScreenQuad& quad, const Frame& frame, int slot, GLuint unionSoFar,
                   StageNetwork& landmarks);

  DetectorInputPass detectorInput_;
  CandidatesPass candidates_;
  BlobCandidatesPass blobs_;
  SeedTracksPass seed_;
  CropPass crop_;
  TrackUpdatePass update_;
  MatteUnionPass union_;
  MatteSettlePass settle_;
  TensorLayerTarget detectorTensor_;
  TensorLayerTarget landmarkTensor_;
  gpu::PingPongPair state_;
  gpu::PingPongPair unions_;
  gpu::PingPongPair mattes_;
  TrackReadback readback_;
  bool stateCleared_ = false;
  bool hasMatte_ = false;
  int framesSinceDetection_ = 0;
  int detectorRuns_ = 0;
};

}  // namespace vyr::personkey::stage
