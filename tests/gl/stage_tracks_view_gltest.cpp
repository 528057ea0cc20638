// The stage mode's setting-up view: live tracks' crops outlined in their slot's colour and
// their seen body points dotted over the picture; ended tracks and unseen points not drawn.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <vector>

#include "framework/gpu/render_target.h"
#include "kit/ffglex/FFGLScopedBindings.h"
#include "kit/ffglex/FFGLScreenQuad.h"
#include "personkey/stage/stage_track_state.h"
#include "personkey/stage/tracks_view_pass.h"
#include "tests/gl/gpu_test_support.h"
#include "tests/support/gl_test.h"

namespace vyr::test {
namespace {

using namespace personkey::stage;

// Checks TracksViewPass by drawing it over a flat 0.2 grey picture into a 160 by 90 float target.
// The state texture holds one live slot and one ended slot, and single texels are read back. Each
// case names a frame point and the colour expected there. The live slot's outline and its seen
// point are coloured, while the inside of its crop, its unseen point and everything of the ended
// slot keep the picture's grey.
constexpr int kW = 160, kH = 90;

class StageTracksViewGLTest : public GLTest {};

TEST_F(StageTracksViewGLTest, LiveCropsAreOutlinedAndSeenPointsDotted) {
  ffglex::FFGLScreenQuad quad;
  ASSERT_TRUE(quad.Initialise());
  gpu::RenderTarget picture, state, output;
  ASSERT_TRUE(picture.Create(kW, kH, GL_RGBA32F));
  ASSERT_TRUE(state.Create(kTrackFields, kTrackSlots, GL_RGBA32F));
  ASSERT_TRUE(output.Create(kW, kH, GL_RGBA32F));
  UploadTarget(picture, std::vector<float>(size_t(kW) * kH * 4, 0.2f));
  std::vector<float> values(size_t(kTrackFields) * kTrackSlots * 4, 0.0f);
  // Points at the RGBA texel of field `f` in `slot`'s row of the CPU state.
  auto field = [&](int slot, int f) { return &values[(size_t(slot) * kTrackFields + size_t(f)) * 4]; };
  // Slot 1 live on a square of side 0.5 around (0.9, 0.5); slot 2 ended, its crop around (0.4, 0.5).
  const float live[4] = {0.9f, 0.5f, 0.5f, 0.0f}, ended[4] = {0.4f, 0.5f, 0.4f, 0.0f};
  std::copy(live, live + 4, field(1, kCropField));
  // Only slot 1 gets a live flag. Slot 2's stays 0, which marks it as ended although its crop and
  // point are filled.
  field(1, kStatusField)[0] = 1.0f;
  std::copy(ended, ended + 4, field(2, kCropField));
  // Each point is x, y, visibility and presence. The hidden point differs only by its visibility
  // of 0.2.
  const float seen[4] = {0.9f, 0.3f, 0.9f, 0.9f}, hidden[4] = {0.8f, 0.6f, 0.2f, 0.9f};
  const float endedPoint[4] = {0.4f, 0.7f, 0.9f, 0.9f};
  std::copy(seen, seen + 4, field(1, kFirstPointField));
  std::copy(hidden, hidden + 4, field(1, kFirstPointField + 1));
  std::copy(endedPoint, endedPoint + 4, field(2, kFirstPointField));
  UploadTarget(state, values);

  TracksViewPass pass;
  ASSERT_TRUE(pass.Init());
  {
    // The output's framebuffer and a full-size viewport hold only inside this scope, which ends
    // before the read-back.
    ffglex::ScopedFBOBinding binding(output.Framebuffer());
    glViewport(0, 0, kW, kH);
    StagePicture stage;
    stage.texture = picture.Texture();
    stage.aspect = float(kW) / float(kH);
    pass.Run(quad, stage, state.Texture(), kH);
  }
  const std::vector<float> out = ReadTarget(output);
  // Frame units to output pixels: x * 90, rows up from 90 * (1 - y).
  auto at = [&](float x, float y) { return &out[(size_t(90.0f * (1.0f - y)) * kW + size_t(x * 90.0f)) * 4]; };
  struct Case {
    const char* name;
    float x, y;
    float r, g, b;
  };
  // The seen point's colour (1, 0.72, 0.96) differs from the outline's (1, 0.3, 0.9), so a dot and
  // an edge can be told apart.
  for (Case c : {Case{"the live crop's left edge", 0.65f, 0.5f, 1.0f, 0.3f, 0.9f},
                 Case{"its top edge", 0.9f, 0.25f, 1.0f, 0.3f, 0.9f},
                 Case{"inside it", 0.85f, 0.5f, 0.2f, 0.2f, 0.2f},
                 Case{"a seen point", 0.9f, 0.3f, 1.0f, 0.72f, 0.96f},
                 Case{"a point not seen", 0.8f, 0.6f, 0.2f, 0.2f, 0.2f},
                 Case{"the ended track's edge", 0.2f, 0.5f, 0.2f, 0.2f, 0.2f},
                 Case{"the ended track's point", 0.4f, 0.7f, 0.2f, 0.2f, 0.2f}}) {
    const float* texel = at(c.x, c.y);
    EXPECT_NEAR(texel[0], c.r, 1e-3f) << c.name;
    EXPECT_NEAR(texel[1], c.g, 1e-3f) << c.name;
    EXPECT_NEAR(texel[2], c.b, 1e-3f) << c.name;
  }
  pass.Clean();
  picture.Destroy();
  state.Destroy();
  output.Destroy();
  quad.Release();
  EXPECT_NO_GL_ERROR("the tracks view");
}

}  // namespace
}  // namespace vyr::test
