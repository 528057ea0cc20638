#include "framework/passes/physics_pass.h"

#include "framework/gpu/full_screen_pass.h"
#include "glsl/kFlowTermsFS.h"
#include "glsl/kPassVS.h"
#include "glsl/kPhysicsFS.h"
#include "kit/ffglex/FFGLScopedBindings.h"

namespace vyr::passes {

bool PhysicsPass::Init() {
  if (!flowTerms_.Compile(glsl::kPassVS, glsl::kFlowTermsFS) || !solve_.Compile(glsl::kPassVS, glsl::kPhysicsFS))
    return false;
  glGenFramebuffers(1, &stepFramebuffer_);
  if (stepFramebuffer_ == 0) return false;
  ffglex::ScopedFBOBinding binding(stepFramebuffer_);
  const GLenum outputs[2] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1};
  glDrawBuffers(2, outputs);
  return true;
}

void PhysicsPass::Clean() {
  flowTerms_.FreeGLResources();
  solve_.FreeGLResources();
  if (stepFramebuffer_ != 0) glDeleteFramebuffers(1, &stepFramebuffer_);
  stepFramebuffer_ = 0;
}

void PhysicsPass::Run(const ffglex::FFGLScreenQuad& quad, GLuint maskField, const gpu::RenderTarget& flowTerms,
                      gpu::PingPongPair& physics, gpu::PingPongPair& spring, const Uniforms& uniforms) {
  const GLuint oldPhysics = physics.Current().Texture();
  const GLuint oldSpring = spring.Current().Texture();
  {
    gpu::FullScreenPass pass(flowTerms, flowTerms_);
    pass.BindInput(0, "fieldTex", maskField);
    pass.BindInput(1, "physVTex", oldSpring);
    flowTerms_.Set("fieldTexel", uniforms.fieldTexel[0], uniforms.fieldTexel[1]);
    flowTerms_.Set("dt", uniforms.dt);
    pass.Draw(quad);
  }
  {
    const gpu::RenderTarget& physicsOut = physics.Next();
    gpu::FullScreenPass pass(stepFramebuffer_, physicsOut.Width(), physicsOut.Height(), solve_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, physicsOut.Texture(), 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_TEXTURE_2D, spring.Next().Texture(), 0);
    pass.BindInput(0, "fieldTex", maskField);
    pass.BindInput(1, "physTex", oldPhysics);
    pass.BindInput(2, "physVTex", oldSpring);
    pass.BindInput(3, "flowTex", flowTerms.Texture());
    solve_.Set("fieldTexel", uniforms.fieldTexel[0], uniforms.fieldTexel[1]);
    solve_.Set("dt", uniforms.dt);
    solve_.Set("warm", physics.Warm());
    solve_.Set("inertia", uniforms.inertia);
    pass.Draw(quad);
  }
  physics.FlipAndStep();
  spring.FlipAndStep();
}

}  // namespace vyr::passes
