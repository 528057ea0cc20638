#pragma once
// Debris of one effect instance: the programs, the pieces' state and atlas, the pooled
// effect frame, and the clock. The frame asks BeginFrame in its main stage where the main
// pass draws; when that gives the effect frame, it calls RunFrame in its debris stage, which
// steps the pieces and draws the final picture into the host's framebuffer. Frames without
// debris touch nothing here, so the pieces and the clock resume where they stopped.
// GL objects live from the first frame with debris until the system is destroyed.
#include <GL/glew.h>

#include <cstdint>

#include "framework/debris/debris_atlas_pass.h"
#include "framework/debris/debris_clock.h"
#include "framework/debris/debris_physics_pass.h"
#include "framework/debris/debris_render_pass.h"
#include "framework/debris/debris_state.h"
#include "framework/gpu/shared_target_pool.h"
#include "framework/sizes/frame_sizes.h"
#include "kit/ffglex/FFGLScreenQuad.h"

namespace vyr::debris {

// The framework's parameters debris reads, as the host set them this frame.
struct DebrisParameters {
  float material = 0.0f;  // "Material" option value; "None" (0) is off
  float amount = 0.0f;    // "Debris"; off at or below 0.001
  float inertia = 1.0f;   // "Inertia"
  float collide = 1.0f;   // "Collide"
  float ground = 1.0f;    // "Ground"
  int lookMaterial = 0;   // the row "Auto" selects
};

// The analysis fields of this frame, as the physics program reads them.
struct DebrisFields {
  GLuint physField = 0;
  GLuint maskField = 0;
  GLuint motionField = 0;  // 0 when the framework has no motion field
};

class DebrisSystem {
 public:
  DebrisSystem() = default;
  DebrisSystem(const DebrisSystem&) = delete;
  DebrisSystem& operator=(const DebrisSystem&) = delete;

  // The parameters ask for debris (it may still fail to run).
  static bool Wanted(const DebrisParameters& parameters);
  // The effect frame the main pass draws into at `renderSize` when debris runs this frame;
  // null when it does not (off, a program that never built, or a target not made).
  const gpu::RenderTarget* BeginFrame(const DebrisParameters& parameters, sizes::Size2 renderSize);
  // After the main pass drew into the frame BeginFrame gave: one step of the pieces, their
  // atlas, and the composed picture into the framebuffer bound on entry at `hostViewport`.
  // False when the picture could not be drawn (the pieces stepped all the same).
  bool RunFrame(const ffglex::FFGLScreenQuad& quad, const DebrisParameters& parameters, const DebrisFields& fields,
                float dt, const GLint hostViewport[4]);
  // The effect frame of the last BeginFrame that gave one.
  const gpu::RenderTarget& EffectFrame() const { return effectFrame_.Target(); }

 private:
  // Builds the programs once; false for good after a failed build (until the pipeline is made anew).
  bool EnsurePrograms();
  bool Prepare(sizes::Size2 renderSize);

  DebrisPhysicsPass physics_;
  DebrisAtlasPass atlas_;
  DebrisRenderPass render_;
  bool programsFailed_ = false;
  DebrisState state_;
  gpu::PooledTarget effectFrame_;
  sizes::Size2 recordedSize_;
  DebrisClock clock_;
};

}  // namespace vyr::debris
