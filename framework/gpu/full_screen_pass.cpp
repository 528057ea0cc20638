/*
 * Builds each full-screen pass from a PassScope for its destination and a program binding that
 * later puts back ProgramToRestore's program. The scope is declared before the binding, so it is
 * set up first and undone last, after the program is unbound. BindInput and Draw pass straight on
 * to the scope, the shader and the quad.
 */
#include "framework/gpu/full_screen_pass.h"

namespace vyr::gpu {

FullScreenPass::FullScreenPass(const RenderTarget& destination, ffglex::FFGLShader& program)
    : FullScreenPass(destination.Framebuffer(), destination.Width(), destination.Height(), program) {}

FullScreenPass::FullScreenPass(GLuint framebuffer, uint32_t width, uint32_t height, ffglex::FFGLShader& program)
    : program_(program), scope_(framebuffer, width, height), programBinding_(program.GetGLID(), ProgramToRestore()) {}

FullScreenPass::FullScreenPass(PassScope::HostFramebuffer host, ffglex::FFGLShader& program)
    : program_(program), scope_(host), programBinding_(program.GetGLID(), ProgramToRestore()) {}

void FullScreenPass::BindInput(unsigned unit, const char* sampler, GLuint texture, GLenum target) {
  // A unit at or past kTextureUnits is dropped before either call, so the sampler uniform keeps
  // its old unit rather than naming a unit the scope never bound.
  if (unit >= kTextureUnits) return;
  scope_.BindTexture(unit, texture, target);
  program_.Set(sampler, int(unit));
}

void FullScreenPass::Draw(const ffglex::FFGLScreenQuad& quad) const { quad.Draw(); }

}  // namespace vyr::gpu
