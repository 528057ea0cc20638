#pragma once
// From the detector's answer to new tracks, on the GPU: the candidates pass keeps each
// candidate no stronger one overlaps and turns it into a crop (detector_decoding.h has
// the rule in C++); the blob candidates pass proposes crops around the whole-frame selfie
// answer's blobs; the seed pass gives free slots the strongest of them no live track holds.
#include <GL/glew.h>

#include "framework/gpu/render_target.h"
#include "framework/passes/pass_unit.h"
#include "kit/ffglex/FFGLScreenQuad.h"

namespace vyr::personkey::stage {

class CandidatesPass : public passes::PassUnit {
 public:
  // Compiles the program and makes its target: one texel per anchor, row 0 the leader's
  // crop in frame units, row 1 its score (0 for every other anchor).
  bool Init();
  void Clean();
  // `boxes` and `scores`: the detector's outputs as array textures ([1, anchors, 12] and
  // [1, anchors, 1], texel x the anchor).
  void Run(const ffglex::FFGLScreenQuad& quad, GLuint boxes, GLuint scores, float aspect);
  const gpu::RenderTarget& Candidates() const { return candidates_; }

 private:
  gpu::RenderTarget candidates_;
};

class BlobCandidatesPass : public passes::PassUnit {
 public:
  // Compiles the program and makes its target: one texel per column band of the frame, row
  // 0 a crop in frame units, row 1 its score (0 for bands that propose none).
  bool Init();
  void Clean();
  // `selfie`: a probability texture stretched over the frame (R, rows up the frame).
  void Run(const ffglex::FFGLScreenQuad& quad, GLuint selfie, float aspect);
  const gpu::RenderTarget& Candidates() const { return candidates_; }

 private:
  gpu::RenderTarget candidates_;
};

class SeedTracksPass : public passes::PassUnit {
 public:
  bool Init();
  // `trackState` with free slots below `performers` seeded, into `target`; `blobs` 0: the
  // detector's candidates alone.
  void Run(const ffglex::FFGLScreenQuad& quad, GLuint trackState, GLuint candidates, GLuint blobs, int performers,
           const gpu::RenderTarget& target);
};

}  // namespace vyr::personkey::stage
