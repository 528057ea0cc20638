#include "framework/passes/physics_pass.h"

#include "framework/gpu/full_screen_pass.h"
#include "glsl/kPhysicsFS.h"

namespace vyr::passes {

bool PhysicsPass::Init() { return CompileWith(glsl::kPhysicsFS); }

void PhysicsPass::Run(const ffglex::FFGLScreenQuad& quad, GLuint maskField, gpu::PingPongPair& physics,
                      gpu::PingPongPair& spring, const Uniforms& uniforms) {
  float warm = physics.Warm();
  GLuint oldPhysics = physics.Current().Texture();
  GLuint oldSpring = spring.Current().Texture();
  Draw(quad, maskField, spring.Next(), oldPhysics, oldSpring, warm, 0.0f, uniforms);
  Draw(quad, maskField, physics.Next(), oldPhysics, oldSpring, warm, 1.0f, uniforms);
  physics.FlipAndStep();
  spring.FlipAndStep();
}

void PhysicsPass::Draw(const ffglex::FFGLScreenQuad& quad, GLuint maskField, const gpu::RenderTarget& target,
                       GLuint physics, GLuint spring, float warm, float stage, const Uniforms& uniforms) {
  gpu::FullScreenPass pass(target, shader_);
  pass.BindInput(0, "fieldTex", maskField);
  pass.BindInput(1, "physTex", physics);
  pass.BindInput(2, "physVTex", spring);
  shader_.Set("fieldTexel", uniforms.fieldTexel[0], uniforms.fieldTexel[1]);
  shader_.Set("dt", uniforms.dt);
  shader_.Set("warm", warm);
  shader_.Set("inertia", uniforms.inertia);
  shader_.Set("stage", stage);
  pass.Draw(quad);
}

}  // namespace vyr::passes
