/*
 * Runs one physics step as two draws into framebuffers that each have two colour outputs. Both
 * draws read the current members of the physics and spring pairs, captured before anything is
 * written. The solve also reads both flow targets and writes the next members of both pairs, and
 * then both pairs flip.
 */
#include "framework/passes/physics_pass.h"

#include "framework/gpu/full_screen_pass.h"
#include "framework/passes/pass_programs.h"
#include "kit/ffglex/FFGLScopedBindings.h"

namespace vyr::passes {
namespace {

// glDrawBuffers is stored in the framebuffer, so setting outputs 0 and 1 once here holds for every
// later draw. A framebuffer that fails to make is returned empty, which makes Init return false.
ffglex::GLFramebuffer MakeTwoOutputFramebuffer() {
  ffglex::GLFramebuffer framebuffer = ffglex::GLFramebuffer::Make();
  if (!framebuffer) return framebuffer;
  ffglex::ScopedFBOBinding binding(framebuffer.Name());
  const GLenum outputs[2] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1};
  glDrawBuffers(2, outputs);
  return framebuffer;
}

// Works on whatever framebuffer is bound at the time, so Run calls it inside each pass scope.
void Attach(GLuint output0, GLuint output1) {
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, output0, 0);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_TEXTURE_2D, output1, 0);
}

}  // namespace

bool PhysicsPass::Init() {
  if (!flowTerms_.Compile(PassProgramText(PassProgram::kFlowTerms)) ||
      !solve_.Compile(PassProgramText(PassProgram::kPhysics)))
    return false;
  termsFramebuffer_ = MakeTwoOutputFramebuffer();
  stepFramebuffer_ = MakeTwoOutputFramebuffer();
  return termsFramebuffer_ && stepFramebuffer_;
}

void PhysicsPass::Clean() {
  flowTerms_.FreeGLResources();
  solve_.FreeGLResources();
  termsFramebuffer_.Reset();
  stepFramebuffer_.Reset();
}

void PhysicsPass::Run(const ffglex::FFGLScreenQuad& quad, GLuint maskField, const gpu::RenderTarget& flowTerms,
                      const gpu::RenderTarget& flowNeighbours, gpu::PingPongPair& physics, gpu::PingPongPair& spring,
                      const Uniforms& uniforms) {
  // Read once at the start so both draws sample the same old state while the solve writes the
  // Next() members.
  const GLuint oldPhysics = physics.Current().Texture();
  const GLuint oldSpring = spring.Current().Texture();
  {
    gpu::FullScreenPass pass(termsFramebuffer_.Name(), flowTerms.Width(), flowTerms.Height(), flowTerms_);
    Attach(flowTerms.Texture(), flowNeighbours.Texture());
    pass.BindInput(0, "fieldTex", maskField);
    pass.BindInput(1, "physTex", oldPhysics);
    pass.BindInput(2, "physVTex", oldSpring);
    flowTerms_.Set("fieldTexel", uniforms.fieldTexel[0], uniforms.fieldTexel[1]);
    flowTerms_.Set("dt", uniforms.dt);
    pass.Draw(quad);
  }
  {
    const gpu::RenderTarget& physicsOut = physics.Next();
    gpu::FullScreenPass pass(stepFramebuffer_.Name(), physicsOut.Width(), physicsOut.Height(), solve_);
    // The attachments are set again on every step because the pairs' Next() textures change from
    // frame to frame.
    Attach(physicsOut.Texture(), spring.Next().Texture());
    pass.BindInput(0, "fieldTex", maskField);
    pass.BindInput(1, "physTex", oldPhysics);
    pass.BindInput(2, "physVTex", oldSpring);
    pass.BindInput(3, "flowTex", flowTerms.Texture());
    pass.BindInput(4, "nbrTex", flowNeighbours.Texture());
    solve_.Set("dt", uniforms.dt);
    solve_.Set("warm", physics.Warm());
    solve_.Set("inertia", uniforms.inertia);
    pass.Draw(quad);
  }
  // Flipping both pairs together keeps their Current() members from the same step.
  physics.FlipAndStep();
  spring.FlipAndStep();
}

}  // namespace vyr::passes
