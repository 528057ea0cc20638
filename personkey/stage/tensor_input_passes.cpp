/*
 * Draws a network's input into layer 0 of that network's own array texture. TensorLayerTarget
 * keeps one framebuffer on that layer and reuses it while the texture and size stay the same. Both
 * passes draw over the target's full width and height, with the picture and its sampling uniforms
 * set by SetPicture.
 */
#include "personkey/stage/tensor_input_passes.h"

#include "framework/gpu/full_screen_pass.h"
#include "kit/ffglex/FFGLScopedBindings.h"
#include "personkey/stage/stage_programs.h"

namespace vyr::personkey::stage {

bool TensorLayerTarget::Attach(GLuint arrayTexture, int width, int height) {
  // A match returns at once. Otherwise the old framebuffer is dropped before a new one is made.
  if (framebuffer_ && texture_ == arrayTexture && width_ == width && height_ == height) return true;
  Reset();
  framebuffer_ = ffglex::GLFramebuffer::Make();
  if (!framebuffer_) return false;
  ffglex::ScopedFBOBinding binding(framebuffer_.Name());
  glFramebufferTextureLayer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, arrayTexture, 0, 0);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    // The binding ends before Reset deletes the framebuffer, so no deleted name stays bound;
    // texture_ stays 0, so the next call tries again.
    binding.EndScope();
    Reset();
    return false;
  }
  texture_ = arrayTexture;
  width_ = width;
  height_ = height;
  return true;
}

void TensorLayerTarget::Reset() {
  framebuffer_.Reset();
  texture_ = 0;
  width_ = height_ = 0;
}

namespace {
// The picture always goes on unit 0; CropPass adds the track state on unit 1 and the slot that
// picks its row.
void SetPicture(gpu::FullScreenPass& pass, ffglex::FFGLShader& shader, const StagePicture& picture) {
  pass.BindInput(0, "picture", picture.texture);
  shader.Set("maxUV", picture.maxUV[0], picture.maxUV[1]);
  shader.Set("pictureHalfTexel", picture.halfTexel[0], picture.halfTexel[1]);
  shader.Set("aspect", picture.aspect);
}
}  // namespace

bool DetectorInputPass::Init() { return CompileWith(StagePrograms().detectorInput); }

void DetectorInputPass::Run(const ffglex::FFGLScreenQuad& quad, const StagePicture& picture,
                            const TensorLayerTarget& target) {
  gpu::FullScreenPass pass(target.Framebuffer(), uint32_t(target.Width()), uint32_t(target.Height()), shader_);
  SetPicture(pass, shader_, picture);
  pass.Draw(quad);
}

bool CropPass::Init() { return CompileWith(StagePrograms().crop); }

void CropPass::Run(const ffglex::FFGLScreenQuad& quad, const StagePicture& picture, GLuint trackState, int slot,
                   const TensorLayerTarget& target) {
  gpu::FullScreenPass pass(target.Framebuffer(), uint32_t(target.Width()), uint32_t(target.Height()), shader_);
  SetPicture(pass, shader_, picture);
  pass.BindInput(1, "trackState", trackState);
  shader_.Set("slot", slot);
  pass.Draw(quad);
}

}  // namespace vyr::personkey::stage
