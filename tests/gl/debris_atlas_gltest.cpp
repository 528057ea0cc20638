// The debris atlas: a newborn's tile takes this frame's effect around its birth point, every
// other tile keeps its picture.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>

#include "framework/debris/debris_atlas_pass.h"
#include "tests/gl/debris_physics_reference.h"
#include "tests/gl/debris_pass_fixture.h"

namespace vyr::test {
namespace {

using debris::kAtlasHeight;
using debris::kAtlasWidth;
using debris::kPieceCount;

using DebrisAtlasGLTest = DebrisPassGLTest<debris::DebrisAtlasPass>;

TEST_F(DebrisAtlasGLTest, ANewbornTileHoldsTheEffectAroundItsBirthPointAndOtherTilesKeepTheirs) {
  constexpr float kAspect = 64.0f / 36.0f;
  constexpr int kNewborn = 29, kOld = 30;  // tile (5, 2) and its neighbour
  // The effect: colour following the position, so every texel of the tile says where it came from.
  CpuImage effect(64, 36);
  for (int y = 0; y < 36; ++y)
    for (int x = 0; x < 64; ++x) effect.Put(x, y, {effect.U(x), effect.V(y), 0.5f, 1.0f});
  const gpu::RenderTarget& effectFrame = Upload(effect, GL_RGBA8);
  effect = Read(effectFrame);
  // The current atlas: a picture no effect texel has.
  CpuImage previous = Constant(int(kAtlasWidth), int(kAtlasHeight), {0.2f, 0.0f, 0.8f, 0.6f});
  UploadTarget(state_.CurrentAtlas(), previous.texels);
  previous = Read(state_.CurrentAtlas());

  // The new state: one piece born this frame, one older (a free slot looks the same).
  DebrisPiece newborn, old;
  newborn.posX = 0.3f, newborn.posY = 0.6f, newborn.life = 1.0f, newborn.size = 0.1f, newborn.spawned = 1.0f;
  old.posX = 0.7f, old.posY = 0.2f, old.life = 0.5f, old.size = 0.1f;
  for (int s = 0; s < debris::kStateTextureCount; ++s) {
    CpuImage texture(kPieceCount, 1);
    texture.Put(kNewborn, 0, newborn.State(s));
    texture.Put(kOld, 0, old.State(s));
    UploadTarget(state_.Next(s), texture.texels);
  }

  const GLint viewport[4] = {1, 2, 30, 40};
  glViewport(1, 2, 30, 40);
  pass_.Run(quad_, effectFrame.Texture(), state_, {kAspect});
  EXPECT_NO_GL_ERROR("atlas pass");
  ExpectStateAfterPass(0, viewport, 4);
  const CpuImage atlas = Read(state_.NextAtlas());

  float worst = 0;
  for (int y = 0; y < int(kAtlasHeight); ++y) {
    for (int x = 0; x < int(kAtlasWidth); ++x) {
      const int tile = (y / 32) * 12 + x / 32;
      const Texel got = atlas.At(x, y);
      if (tile != kNewborn) {
        const Texel kept = previous.At(x, y);
        ASSERT_TRUE(got.r == kept.r && got.g == kept.g && got.b == kept.b && got.a == kept.a)
            << "tile " << tile << " at " << x << ", " << y;
        continue;
      }
      const float locX = (float(x % 32) + 0.5f) / 32.0f * 2.0f - 1.0f;
      const float locY = (float(y % 32) + 0.5f) / 32.0f * 2.0f - 1.0f;
      const Texel want = effect.Sample(newborn.posX + locX * newborn.size / kAspect, newborn.posY + locY * newborn.size);
      worst = std::max({worst, std::fabs(got.r - want.r), std::fabs(got.g - want.g), std::fabs(got.a - want.a)});
    }
  }
  // One 8-bit step of the stored atlas plus the filter's weight precision.
  EXPECT_LE(worst, 1.5f / 255.0f);
}

}  // namespace
}  // namespace vyr::test
