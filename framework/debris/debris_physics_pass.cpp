/*
 * Runs one simulation step as kStateTextureCount full-screen draws of one physics program. Every
 * draw reads the same current state and fields. Draw `stage` writes state.Next(stage), and the
 * "stage" uniform tells the program which values to produce. The material's motion fields are sent
 * under their own names. The "Collide" parameter is multiplied by the material's collision factor,
 * and "Ground" is sent as mFloor.
 */
#include "framework/debris/debris_physics_pass.h"

#include "framework/debris/debris_programs.h"
#include "framework/gpu/full_screen_pass.h"

namespace vyr::debris {

bool DebrisPhysicsPass::Init() { return CompileWith(DebrisPrograms().physics); }

void DebrisPhysicsPass::Run(const ffglex::FFGLScreenQuad& quad, const Inputs& inputs, const DebrisState& state,
                            const Uniforms& uniforms, const DebrisMaterial& material) {
  // A missing motion field is 0. In that case the mask field is bound to motionTex so that the
  // sampler still has a texture, and useMotion 0 tells the program to ignore it.
  const bool useMotion = inputs.motionField != 0;
  for (int stage = 0; stage < kStateTextureCount; ++stage) {
    gpu::FullScreenPass pass(state.Next(stage), shader_);
    pass.BindInput(0, "fxTex", inputs.effectFrame);
    pass.BindInput(1, "s0Tex", state.Current(0).Texture());
    pass.BindInput(2, "s1Tex", state.Current(1).Texture());
    pass.BindInput(3, "s2Tex", state.Current(2).Texture());
    pass.BindInput(4, "physTex", inputs.physField);
    pass.BindInput(5, "fieldTex", inputs.maskField);
    pass.BindInput(6, "motionTex", useMotion ? inputs.motionField : inputs.maskField);
    pass.BindInput(7, "s3Tex", state.Current(3).Texture());
    shader_.Set("useMotion", useMotion ? 1.0f : 0.0f);
    shader_.Set("dt", uniforms.dt);
    shader_.Set("amount", uniforms.amount);
    shader_.Set("inertia", uniforms.inertia);
    shader_.Set("seed", uniforms.seed);
    shader_.Set("stage", float(stage));
    shader_.Set("aspect", uniforms.aspect);
    // For example, Collide 0.5 with a material factor of 1.0 sends 0.5, and Light's factor of 0
    // turns collisions off.
    shader_.Set("mCollide", uniforms.collide * material.mCollide);
    shader_.Set("mFloor", uniforms.ground);
    shader_.Set("mG", material.mG);
    shader_.Set("mTau", material.mTau);
    shader_.Set("mInherit", material.mInherit);
    shader_.Set("mPop", material.mPop);
    shader_.Set("mSpin", material.mSpin);
    shader_.Set("mLife", material.mLife);
    shader_.Set("mSizeMin", material.mSizeMin);
    shader_.Set("mSizeMax", material.mSizeMax);
    shader_.Set("mSpawn", material.mSpawn);
    shader_.Set("mDrip", material.mDrip);
    shader_.Set("mTurb", material.mTurb);
    shader_.Set("mSizeBy", material.mSizeBy);
    shader_.Set("mRest", material.mRest);
    shader_.Set("mFric", material.mFric);
    pass.Draw(quad);
  }
}

}  // namespace vyr::debris
