#pragma once
// Debris scenes for tests and the benchmark: piece states uploaded into the four 96x1 state
// textures, an atlas and an effect frame, and the per-pixel reference program that visits
// all 96 pieces for every pixel. Needs a current GL context; GL objects live from Create
// until Destroy.
#include <GL/glew.h>

#include <array>
#include <random>
#include <string>
#include <vector>

#include "framework/debris/debris_render_pass.h"
#include "framework/gpu/render_target.h"
#include "kit/ffglex/FFGLScreenQuad.h"
#include "kit/ffglex/FFGLShader.h"

namespace vyr::test {

// One piece as the state textures hold it (frame UV, UV per second, radians).
struct DebrisPiece {
  float x = 0, y = 0, vx = 0, vy = 0;            // S0
  float life = 0, grav = 0, ang = 0, spin = 0;   // S1 (life <= 0: free slot)
  float size = 0, sd = 0, spawned = 0, lifeS = 1;  // S2
  float z = 0, vz = 0, tilt = 0, tspd = 0;       // S3
};
using DebrisPieces = std::array<DebrisPiece, 96>;

// Random pieces over every case the drawing tells apart: free, dying and young pieces, both
// layers, near the floor, off the frame's edges, fast and still.
DebrisPieces RandomPieces(std::mt19937& random);

enum class EffectKind { kTransparent, kOpaque, kPartial };

class DebrisScene {
 public:
  bool Create(int effectWidth, int effectHeight, std::mt19937& random);
  void Destroy();

  void SetPieces(const DebrisPieces& pieces);
  // Premultiplied random texels of the given kind.
  void SetEffect(EffectKind kind, std::mt19937& random);
  // One premultiplied colour over the whole effect frame and the whole atlas.
  void PaintUniform(const std::array<float, 4>& effect, const std::array<float, 4>& atlas);

  // Inputs of the production pass for this scene.
  debris::DebrisRenderInputs Inputs(const debris::DebrisMaterial& material, float ptime, float lastDt) const;

  const gpu::RenderTarget& Effect() const { return effect_; }

 private:
  gpu::RenderTarget effect_;
  gpu::RenderTarget atlas_;
  gpu::RenderTarget state_[4];
};

// The reference program, drawn like the production pass: into the bound framebuffer at a
// viewport, leaving GL state as found. `defines` go in front of the program body.
class DebrisRenderReference {
 public:
  bool Init(const std::string& defines = "");
  void Clean() { program_.FreeGLResources(); }
  void Run(const ffglex::FFGLScreenQuad& quad, const debris::DebrisRenderInputs& inputs, const GLint viewport[4]);

 private:
  ffglex::FFGLShader program_;
};

}  // namespace vyr::test
