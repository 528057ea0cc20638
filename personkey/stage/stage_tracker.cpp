/*
 * Turns one frame into the stage matte by chaining GPU passes through three ping-pong pairs: the
 * track state, the running union of slot segmentations, and the settled matte. Each pass reads a
 * pair's Current and writes its Next, and the FlipAndStep after it makes that output the next
 * pass's input, so seeding, each slot's update and the settle all see what the pass before them
 * left. The readback's live mask is a frame or two stale, and it decides both the detector and
 * which slots run. Run asks for the next readback last, once this frame's state is final.
 */
#include "personkey/stage/stage_tracker.h"

#include <algorithm>
#include <cmath>

#include "framework/gpu/target_clear.h"
#include "personkey/stage/stage_track_state.h"

namespace vyr::personkey::stage {

// Stops at the first failure, leaving later passes uncompiled; the track state is kTrackFields
// texels wide and kTrackSlots rows tall, one slot per row.
bool StageTracker::Init() {
  return detectorInput_.Init() && candidates_.Init() && blobs_.Init() && seed_.Init() && crop_.Init() && update_.Init() &&
         union_.Init() && settle_.Init() && state_.Create(kTrackFields, kTrackSlots, GL_RGBA32F);
}

void StageTracker::Clean() {
  detectorInput_.Clean();
  candidates_.Clean();
  blobs_.Clean();
  seed_.Clean();
  crop_.Clean();
  update_.Clean();
  union_.Clean();
  settle_.Clean();
  detectorTensor_.Reset();
  landmarkTensor_.Reset();
  state_.Destroy();
  unions_.Destroy();
  mattes_.Destroy();
  readback_.Reset();
  // Restart also drops stateCleared_, so after a later Init the first Run wipes the new state
  // texture before reading it.
  Restart();
}

// With stateCleared_ false the next Run clears the GPU state, and with the readback's live mask
// empty, DetectorDue counts no live slot and the detector runs on that frame.
void StageTracker::Restart() {
  stateCleared_ = false;
  hasMatte_ = false;
  framesSinceDetection_ = 0;
  detectorRuns_ = 0;
  readback_.Reset();
}

bool StageTracker::EnsureGrid(float aspect) {
  // Long side fixed, short side scaled; aspect 16/9 gives 512 x lround(512 / 1.778) = 288, and
  // aspect 0.5625 gives 288 x 512.
  const int width = aspect >= 1.0f ? kMatteGridLongSide : std::max(1, int(std::lround(kMatteGridLongSide * aspect)));
  const int height = aspect >= 1.0f ? std::max(1, int(std::lround(kMatteGridLongSide / aspect))) : kMatteGridLongSide;
  if (mattes_.Exists() && GridWidth() == width && GridHeight() == height) return true;
  // A new grid size makes the old matte useless as history, so the settle pass starts fresh.
  hasMatte_ = false;
  return unions_.Create(uint32_t(width), uint32_t(height), GL_RGBA16F) &&
         mattes_.Create(uint32_t(width), uint32_t(height), GL_RGBA16F);
}

// Counts only the first `performers` bits; the frame counter advances even when every slot is
// live. Example: performers 3 and knownLive 0b0101 give live 2, so the detector waits until
// framesSinceDetection_ reaches kDetectionInterval; knownLive 0 makes it run every frame.
bool StageTracker::DetectorDue(int performers, uint32_t knownLive) {
  int live = 0;
  for (int slot = 0; slot < performers; ++slot) live += (knownLive >> slot) & 1u;
  ++framesSinceDetection_;
  if (live >= performers) return false;
  return live == 0 || framesSinceDetection_ >= kDetectionInterval;
}

bool StageTracker::Detect(const ffglex::FFGLScreenQuad& quad, const Frame& frame, StageNetwork& detector,
                          WholeFrameMatte* selfie) {
  if (!detectorTensor_.Attach(detector.InputTensor(), detector.InputSize(), detector.InputSize())) return false;
  detectorInput_.Run(quad, frame.picture, detectorTensor_);
  if (!detector.Run()) return false;
  candidates_.Run(quad, detector.Output(kDetectorBoxes), detector.Output(kDetectorScores), frame.picture.aspect);
  // A probability of 0, with no selfie or none for this picture, leaves out the blobs so seeding
  // uses the detector's candidates alone.
  const GLuint probability = selfie ? selfie->Probability(frame.picture) : 0;
  if (probability != 0) blobs_.Run(quad, probability, frame.picture.aspect);
  seed_.Run(quad, state_.Current().Texture(), candidates_.Candidates().Texture(),
            probability != 0 ? blobs_.Candidates().Texture() : 0, frame.performers, state_.Next());
  // The flip makes the seeded state the one this frame's crops read.
  state_.FlipAndStep();
  framesSinceDetection_ = 0;
  ++detectorRuns_;
  return true;
}

// Returns 0 on any failure, which Run treats as the whole frame failing; unionSoFar is 0 for the
// first live slot.
GLuint StageTracker::TrackSlot(const ffglex::FFGLScreenQuad& quad, const Frame& frame, int slot, GLuint unionSoFar,
                               StageNetwork& landmarks) {
  if (!landmarkTensor_.Attach(landmarks.InputTensor(), landmarks.InputSize(), landmarks.InputSize())) return 0;
  crop_.Run(quad, frame.picture, state_.Current().Texture(), slot, landmarkTensor_);
  if (!landmarks.Run()) return 0;
  MatteUnionPass::Inputs joined;
  // The union reads the state from before this slot's update, so the segmentation is placed with
  // the crop the landmark model actually saw.
  joined.trackState = state_.Current().Texture();
  joined.segmentation = landmarks.Output(kSegmentation);
  joined.presence = landmarks.Output(kPresence);
  joined.previousUnion = unionSoFar;
  joined.slot = slot;
  joined.aspect = frame.picture.aspect;
  union_.Run(quad, joined, unions_.Next());
  unions_.FlipAndStep();
  TrackUpdatePass::Inputs update;
  update.trackState = state_.Current().Texture();
  update.landmarks = landmarks.Output(kLandmarks);
  update.presence = landmarks.Output(kPresence);
  update.slot = slot;
  update.dt = frame.dt;
  update_.Run(quad, update, state_.Next());
  state_.FlipAndStep();
  return unions_.Current().Texture();
}

GLuint StageTracker::Run(const ffglex::FFGLScreenQuad& quad, const Frame& frame, StageNetwork& detector,
                         StageNetwork& landmarks, WholeFrameMatte* selfie) {
  // A missing state target means Init failed.
  if (!state_.Exists() || !EnsureGrid(frame.picture.aspect)) return 0;
  if (!stateCleared_) {
    gpu::ClearToTransparent(state_);
    stateCleared_ = true;
  }
  // Example: a 2 s stall runs the filters with dt 0.5, and a dt of 0 becomes 1/240.
  const int performers = std::clamp(frame.performers, 1, kTrackSlots);
  Frame clamped = frame;
  clamped.performers = performers;
  clamped.dt = std::clamp(frame.dt, 1.0f / 240.0f, 0.5f);
  // Read once, so the slot loop ignores slots Detect just seeded: those only show as live after a
  // later readback.
  const uint32_t knownLive = readback_.LiveSlots();
  if (DetectorDue(performers, knownLive) && !Detect(quad, clamped, detector, selfie)) return 0;
  GLuint tracksUnion = 0;
  for (int slot = 0; slot < performers; ++slot) {
    if (!((knownLive >> slot) & 1u)) continue;
    tracksUnion = TrackSlot(quad, clamped, slot, tracksUnion, landmarks);
    if (tracksUnion == 0) return 0;
  }
  // With no live slot the union is 0, and the settle still runs.
  settle_.Run(quad, tracksUnion, hasMatte_ ? mattes_.Current().Texture() : 0, mattes_.Next());
  mattes_.FlipAndStep();
  hasMatte_ = true;
  // Requested after the last flip, so it reads this frame's final track state.
  readback_.Request(state_.Current());
  return mattes_.Current().Texture();
}

}  // namespace vyr::personkey::stage
