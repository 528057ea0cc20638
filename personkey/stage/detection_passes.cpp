/*
 * Binds the inputs and uniforms of the three passes that find new tracks, and draws each one with
 * a full-screen quad. The two candidate passes own their targets, which are made in Init and
 * destroyed in Clean. The seed pass writes into a target the caller gives, so it keeps no target
 * and needs only its program.
 */
#include "personkey/stage/detection_passes.h"

#include "framework/gpu/full_screen_pass.h"
#include "personkey/stage/detector_decoding.h"
#include "personkey/stage/stage_programs.h"

namespace vyr::personkey::stage {

bool CandidatesPass::Init() {
  // Init fails when either the compile or the kAnchorCount x 2 target fails.
  return CompileWith(StagePrograms().candidates) && candidates_.Create(kAnchorCount, 2, GL_RGBA32F);
}

void CandidatesPass::Clean() {
  PassUnit::Clean();
  candidates_.Destroy();
}

void CandidatesPass::Run(const ffglex::FFGLScreenQuad& quad, GLuint boxes, GLuint scores, float aspect) {
  gpu::FullScreenPass pass(candidates_, shader_);
  pass.BindInput(0, "boxes", boxes, GL_TEXTURE_2D_ARRAY);
  pass.BindInput(1, "scores", scores, GL_TEXTURE_2D_ARRAY);
  shader_.Set("aspect", aspect);
  pass.Draw(quad);
}

bool BlobCandidatesPass::Init() {
  // The target is one texel wide per column band (32) and two rows high.
  return CompileWith(StagePrograms().blobCandidates) && candidates_.Create(kBlobBands, 2, GL_RGBA32F);
}

void BlobCandidatesPass::Clean() {
  PassUnit::Clean();
  candidates_.Destroy();
}

void BlobCandidatesPass::Run(const ffglex::FFGLScreenQuad& quad, GLuint selfie, float aspect) {
  gpu::FullScreenPass pass(candidates_, shader_);
  pass.BindInput(0, "selfie", selfie);
  shader_.Set("aspect", aspect);
  pass.Draw(quad);
}

bool SeedTracksPass::Init() { return CompileWith(StagePrograms().seedTracks); }

// `target` must not be the texture bound as `trackState`. The seed pass reads the old state and
// writes the new one.
void SeedTracksPass::Run(const ffglex::FFGLScreenQuad& quad, GLuint trackState, GLuint candidates, GLuint blobs,
                         int performers, const gpu::RenderTarget& target) {
  gpu::FullScreenPass pass(target, shader_);
  pass.BindInput(0, "trackState", trackState);
  pass.BindInput(1, "candidates", candidates);
  pass.BindInput(2, "blobs", blobs);
  // A texture name of 0 cannot be told apart in the shader, so the flag tells it whether the
  // `blobs` sampler holds anything.
  shader_.Set("hasBlobs", blobs != 0 ? 1.0f : 0.0f);
  shader_.Set("performers", performers);
  pass.Draw(quad);
}

}  // namespace vyr::personkey::stage
