/*
 * Builds the three pose networks lazily and hands the tracker the detector and the chosen landmark
 * model each frame. It also adapts the caller's selfie network to the WholeFrameMatte interface.
 * Init must precede Run; Clean releases every network and clears the failure flags.
 */
#include "personkey/stage/stage_key.h"

namespace vyr::personkey::stage {

namespace {
// These are the indices into networks_, failed_ and kModels.
constexpr int kDetector = 0, kFull = 1, kLite = 2;
constexpr network::PoseModel kModels[3] = {network::PoseModel::Detector, network::PoseModel::LandmarkFull,
                                           network::PoseModel::LandmarkLite};
}  // namespace

bool StageKey::Init() { return tracker_.Init() && view_.Init(); }

void StageKey::Clean() {
  for (int i = 0; i < 3; ++i) {
    networks_[i].Reset();
    // Clearing the flags lets a model that failed to build be tried again after Clean.
    failed_[i] = false;
  }
  tracker_.Clean();
  view_.Clean();
}

PoseNetwork* StageKey::Built(int which, const gpu::GLLimits& limits) {
  PoseNetwork& network = networks_[which];
  // A build happens at most once until it succeeds or Clean runs. A failure is remembered so it is
  // not retried every frame.
  if (!network.Exists() && !failed_[which]) failed_[which] = !network.Create(kModels[which], limits);
  return network.Exists() ? &network : nullptr;
}

GLuint StageKey::SelfieAnswer::Probability(const StagePicture& picture) {
  return network ? network->Run(picture.texture, picture.maxUV[0], picture.maxUV[1]) : 0;
}

GLuint StageKey::Run(const ffglex::FFGLScreenQuad& quad, const Frame& frame, const gpu::GLLimits& limits,
                     network::PersonNetwork* selfie) {
  PoseNetwork* detector = Built(kDetector, limits);
  // Only the chosen landmark model is built. Switching `lite` builds the other one on its first
  // frame.
  PoseNetwork* landmarks = Built(frame.lite ? kLite : kFull, limits);
  if (!detector || !landmarks) return 0;
  StageTracker::Frame tracked;
  tracked.picture = frame.picture;
  tracked.performers = frame.performers;
  tracked.dt = frame.dt;
  // The adapter is rebound to the caller's pointer every frame. A null selfie gives the tracker no
  // matte at all.
  selfie_.network = selfie;
  return tracker_.Run(quad, tracked, *detector, *landmarks, selfie ? &selfie_ : nullptr);
}

void StageKey::DrawTracksView(const ffglex::FFGLScreenQuad& quad, const StagePicture& picture, int outputHeight) {
  view_.Run(quad, picture, tracker_.TrackState(), outputHeight);
}

}  // namespace vyr::personkey::stage
