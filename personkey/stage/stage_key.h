#pragma once
// The stage mode of the key: the pose networks (built on first use; a failed build is not
// tried again until Reset), the tracker that runs them and the view of its tracks. The
// whole-frame selfie network the caller gives seeds tracks the detector misses.
// Owns its GL objects from Init until Clean, with the context current.
#include <GL/glew.h>

#include "framework/gpu/gl_limits.h"
#include "kit/ffglex/FFGLScreenQuad.h"
#include "network/gpu/person_network.h"
#include "personkey/stage/pose_network.h"
#include "personkey/stage/stage_tracker.h"
#include "personkey/stage/tracks_view_pass.h"

namespace vyr::personkey::stage {

class StageKey {
 public:
  struct Frame {
    StagePicture picture;
    bool lite = false;  // the lite landmark model, else the full one
    int performers = 1;
    float dt = 1.0f / 30.0f;
  };

  bool Init();
  void Clean();
  // Forgets the tracks (a cut: nobody tracked belongs to the new picture).
  void Restart() { tracker_.Restart(); }

  // This frame's matte (StageTracker::Run); 0 when a network cannot be built or run.
  GLuint Run(const ffglex::FFGLScreenQuad& quad, const Frame& frame, const gpu::GLLimits& limits,
             network::PersonNetwork* selfie);
  int GridWidth() const { return tracker_.GridWidth(); }
  int GridHeight() const { return tracker_.GridHeight(); }
  // The picture with the tracks over it, into the host's framebuffer.
  void DrawTracksView(const ffglex::FFGLScreenQuad& quad, const StagePicture& picture, int outputHeight);

 private:
  // The selfie network's answer as the tracker asks for it.
  class SelfieAnswer : public WholeFrameMatte {
   public:
    network::PersonNetwork* network = nullptr;
    GLuint Probability(const StagePicture& picture) override;
  };
  PoseNetwork* Built(int which, const gpu::GLLimits& limits);

  PoseNetwork networks_[3];  // the detector, the full and the lite landmark models
  bool failed_[3] = {false, false, false};
  StageTracker tracker_;
  TracksViewPass view_;
  SelfieAnswer selfie_;
};

}  // namespace vyr::personkey::stage
