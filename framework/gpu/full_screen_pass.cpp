#include "framework/gpu/full_screen_pass.h"

namespace vyr::gpu {

FullScreenPass::FullScreenPass(const RenderTarget& destination, ffglex::FFGLShader& program)
    : FullScreenPass(destination.Framebuffer(), destination.Width(), destination.Height(), program) {}

FullScreenPass::FullScreenPass(GLuint framebuffer, uint32_t width, uint32_t height, ffglex::FFGLShader& program)
    : program_(program),
      framebuffer_(framebuffer, FramebuffersToRestore()),
      programBinding_(program.GetGLID(), ProgramToRestore()) {
  glViewport(0, 0, GLsizei(width), GLsizei(height));
}

FullScreenPass::~FullScreenPass() {
  for (unsigned unit = kMaxUnits; unit-- > 0;) {
    if (!unitBound_[unit]) continue;
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, 0);
  }
  glActiveTexture(GL_TEXTURE0);
  programBinding_.EndScope();
  framebuffer_.EndScope();
  const GLint* box = previousViewport_.box;
  glViewport(box[0], box[1], box[2], box[3]);
}

void FullScreenPass::BindInput(unsigned unit, const char* sampler, GLuint texture) {
  if (unit >= kMaxUnits) return;
  glActiveTexture(GL_TEXTURE0 + unit);
  glBindTexture(GL_TEXTURE_2D, texture);
  glActiveTexture(GL_TEXTURE0);
  unitBound_[unit] = true;
  program_.Set(sampler, int(unit));
}

void FullScreenPass::Draw(const ffglex::FFGLScreenQuad& quad) const { quad.Draw(); }

}  // namespace vyr::gpu
