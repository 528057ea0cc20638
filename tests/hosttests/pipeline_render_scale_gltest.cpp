// The render scale end to end: where the main pass draws at each "Render_Scale" choice,
// seen through GL queries (the pooled target's texture, the main program's `resolution`).
#include <array>
#include <string>
#include <vector>

#include "tests/hosttests/pipeline_host_fixture.h"

namespace vyr::test {
namespace {

class PipelineRenderScaleGLTest : public PipelineHostGLTest {};

struct ScaleCase {
  const char* what;
  float renderScale;        // option index: 0 "Auto", 2 "75%", 3 "50%"
  std::array<int, 2> view;  // host viewport
  std::array<int, 2> framebuffer;  // host output; smaller than the viewport when only the size rule matters
  std::array<int, 2> render;       // expected render size
  bool offscreen;                  // a pooled target at the render size, then a blit
  std::array<int, 2> input = {64, 36};  // smaller than the render size: the stabilised
                                        // input then has a size of its own
};

TEST_F(PipelineRenderScaleGLTest, MainPassDrawsAtTheRenderSize) {
  const ScaleCase cases[] = {
      {"Auto at 1920 x 1080 draws straight into the host framebuffer", 0.0f, {1920, 1080}, {1920, 1080}, {1920, 1080},
       false},
      {"75% at 1920 x 1080 renders 1440 x 810 and blits", 2.0f, {1920, 1080}, {1920, 1080}, {1440, 810}, true},
      {"50% at 20 x 20 keeps sides of 16", 3.0f, {20, 20}, {20, 20}, {16, 16}, true, {8, 8}},
      // Drawing beyond a framebuffer clips, so a small one stands in for an 8K output.
      {"Auto at 7680 x 4320 renders at half size", 0.0f, {7680, 4320}, {64, 36}, {3840, 2160}, true},
  };
  for (const ScaleCase& c : cases) {
    SCOPED_TRACE(c.what);
    MakeFrame(c.framebuffer[0], c.framebuffer[1], c.input[0], c.input[1]);
    hostViewport_ = std::array<int, 4>{0, 0, c.view[0], c.view[1]};
    FFInstanceID instance = Instantiate();
    Set(instance, "Render_Scale", c.renderScale);
    ShowPerformer(FrameTime(0));
    ASSERT_TRUE(Process(instance, FrameTime(0)));

    const std::vector<GLuint> scaled = TexturesOf(c.render[0], c.render[1], GL_RGBA8);
    EXPECT_EQ(scaled.size(), c.offscreen ? 1u : 0u) << "pooled targets at the render size";
    const std::array<float, 2> resolution = MainResolution();
    EXPECT_EQ(resolution[0], float(c.render[0]));
    EXPECT_EQ(resolution[1], float(c.render[1]));
    if (c.framebuffer == c.view) {
      const Picture out = Output();
      for (size_t i = 3; i < out.rgba.size(); i += 4) {
        ASSERT_EQ(out.rgba[i], 1.0f) << "pixel " << i / 4 << " was not drawn";
      }
    }
    Deinstantiate(instance);
    EXPECT_TRUE(TexturesOf(c.render[0], c.render[1], GL_RGBA8).empty()) << "the pooled target goes with its instance";
  }
}

}  // namespace
}  // namespace vyr::test
