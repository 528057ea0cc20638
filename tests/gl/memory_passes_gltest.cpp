/*
 * GPU tests for two framework passes: EffectMemory, a persistent state target that a memory
 * program updates one or more times per frame, and PrePass, a target that a pre program fills on
 * each run. Each test calls Init with the fixture effect's vertex shader and a program source
 * generated around one small GLSL look, calls Run one or more times, then reads the target back
 * and checks it texel by texel. The fixture binds its own framebuffer and an odd viewport before
 * every test, so every Run must leave that host state as it found it. MemoryFixtureEffect counts
 * its SendTo calls, which lets the tests check how often host uniforms are sent.
 */
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "framework/gpu/render_target.h"
#include "framework/passes/memory_pass.h"
#include "framework/passes/pre_pass.h"
#include "kit/ffglex/FFGLScreenQuad.h"
#include "tests/gl/gpu_test_support.h"
#include "tests/gl/memory_test_support.h"
#include "tests/support/gl_test.h"
#include "tests/support/glsl_runner.h"

namespace vyr::test {
namespace {

using gpu::RenderTarget;
using passes::EffectInputs;
using passes::EffectMemory;
using passes::PrePass;
using sizes::Size2;

// Each pass adds 1/8 to red, records stateDt in green and the pass order in blue
// (b * 4 + stateIter + 1, so passes 0 then 1 give 6 and 1 then 0 would give 9).
constexpr char kAccumulatingLook[] = R"glsl(
vec4 fxState(vec2 uv) {
  vec4 p = stateAt(uv);
  return vec4(p.r + 0.125, stateDt, p.b * 4.0 + float(stateIter + 1), 1.0);
}
void main() { fragColor = vec4(0.0); }
)glsl";

// What the host binding and the frame send: resolution, a parameter, the frame counter.
constexpr char kUniformProbeLook[] = R"glsl(
vec4 fxState(vec2 uv) { return vec4(resolution, Level, float(frame) + stateTexel.x * 1000.0); }
void main() { fragColor = vec4(0.0); }
)glsl";

// Both entry points return negatives, and fxPre also returns -70000; the tests expect that value
// back as about -65000, both from the half-float pre target and from the 32-bit cell target.
constexpr char kNegativeLook[] = R"glsl(
vec4 fxState(vec2 uv) { return vec4(-1.0, -0.5, 2.0, -3.0); }
vec4 fxPre(vec2 uv) { return vec4(-3.0, -70000.0, resolution.x, preTexel.x * 1000.0); }
void main() { fragColor = vec4(0.0); }
)glsl";

// Half floats near 65000 are 32 apart.
constexpr float kHalfAt65000 = 32.0f;
// stateDt through a half float: 11 bits of mantissa.
constexpr float kHalfRelative = 1.0f / 1024.0f;

class MemoryPassesGLTest : public GLTest {
 protected:
  // A wrong Init or Create here aborts the test before any pass runs, so later reads never touch
  // missing targets.
  void SetUp() override {
    GLTest::SetUp();
    ASSERT_TRUE(quad_.Initialise());
    ASSERT_TRUE(input_.Create(8, 8, GL_RGBA8));
    ASSERT_TRUE(hostTarget_.Create(32, 32, GL_RGBA8));
    inputs_.inputTexture = input_.Texture();
    // A host framebuffer and viewport that are not the defaults.
    glBindFramebuffer(GL_FRAMEBUFFER, hostTarget_.Framebuffer());
    glViewport(3, 5, 20, 10);
  }
  void TearDown() override {
    // hostTarget_ is still bound from SetUp, so it is unbound before its framebuffer is destroyed.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    input_.Destroy();
    hostTarget_.Destroy();
    quad_.Release();
    GLTest::TearDown();
  }

  // The parameters the fixture effect declares, so its uniforms reach the programs.
  static std::vector<std::string> ParameterNames() {
    // effect_ declares "Level" as an extra parameter, so the generated sources must declare it as
    // well for Level to reach the programs.
    std::vector<std::string> names = LumiveilParameterNames();
    names.push_back("Level");
    return names;
  }
  std::string MemoryText(const char* look) { return MemoryProgramSource(look, ParameterNames()); }
  std::string PreText(const char* look) { return PreProgramSource(look, ParameterNames()); }

  // The host's framebuffer and viewport survive every pass.
  void ExpectHostStateKept(const char* step) {
    // Draw and read bindings are checked separately because a pass may rebind either one on its
    // own.
    GLint draw = 0, read = 0, viewport[4] = {};
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(GLuint(draw), hostTarget_.Framebuffer()) << step;
    EXPECT_EQ(GLuint(read), hostTarget_.Framebuffer()) << step;
    EXPECT_EQ(viewport[0], 3) << step;
    EXPECT_EQ(viewport[1], 5) << step;
    EXPECT_EQ(viewport[2], 20) << step;
    EXPECT_EQ(viewport[3], 10) << step;
    // After each pass, program 0 and texture unit 0 must be restored along with the framebuffer
    // and viewport.
    GLint program = -1, unit = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
    EXPECT_EQ(program, 0) << step;
    EXPECT_EQ(unit, GL_TEXTURE0) << step;
    EXPECT_NO_GL_ERROR(step);
  }

  // Every texel of the latest memory, which the fixtures fill uniformly.
  static std::array<float, 4> UniformTexel(const RenderTarget& target) {
    std::vector<float> texels = ReadTarget(target);
    std::array<float, 4> first = {texels[0], texels[1], texels[2], texels[3]};
    // i % 4 picks the channel, so each texel is compared with the first texel's value in that
    // channel.
    for (size_t i = 0; i < texels.size(); ++i) EXPECT_EQ(texels[i], first[i % 4]) << "texel " << i / 4;
    return first;
  }

  MemoryFixtureEffect effect_{{"Level"}};
  ffglex::FFGLScreenQuad quad_;
  RenderTarget input_;
  RenderTarget hostTarget_;
  EffectInputs inputs_;
};

TEST_F(MemoryPassesGLTest, OnePassPerFrameAccumulatesFromTheClearedMemory) {
  // In these tests the second value is the number of passes per frame.
  EffectMemory memory({0.5, 1});
  ASSERT_TRUE(memory.Init(effect_.Vertex(), MemoryText(kAccumulatingLook)));
  float blue = 0.0f;
  for (int frame = 1; frame <= 3; ++frame) {
    // Times 1/64 s apart are exact in doubles and stay below any gap that would clear the memory.
    memory.Run(quad_, {16, 12}, 2.0 + frame / 64.0, effect_, inputs_);
    ExpectHostStateKept("memory pass");
    ASSERT_TRUE(memory.HasSize());
    auto t = UniformTexel(memory.Latest());
    // Blue follows b * 4 + 1 per pass, which gives 1, 5 and 21 over frames 1 to 3.
    blue = blue * 4.0f + 1.0f;
    EXPECT_FLOAT_EQ(t[0], 0.125f * float(frame)) << "frame " << frame;
    EXPECT_FLOAT_EQ(t[2], blue) << "frame " << frame;
  }
  EXPECT_EQ(effect_.sends, 3);
  memory.Clean();
}

TEST_F(MemoryPassesGLTest, TwoPassesPerFrameChainAndShareStateDt) {
  EffectMemory memory({0.5, 2});
  ASSERT_TRUE(memory.Init(effect_.Vertex(), MemoryText(kAccumulatingLook)));
  memory.Run(quad_, {16, 12}, 5.0, effect_, inputs_);
  auto t = UniformTexel(memory.Latest());
  EXPECT_FLOAT_EQ(t[0], 0.25f);        // the second pass read the first one's result
  // The first frame uses a stateDt of 1/60, stored through a half float.
  EXPECT_NEAR(t[1], 1.0f / 60.0f, kHalfRelative / 60.0f);
  // Pass 0 writes 0 * 4 + 1 = 1, and pass 1 then reads it and writes 1 * 4 + 2 = 6.
  EXPECT_FLOAT_EQ(t[2], 6.0f);         // stateIter 0, then 1
  EXPECT_EQ(effect_.sends, 2);         // host uniforms before each pass
  memory.Run(quad_, {16, 12}, 5.0625, effect_, inputs_);
  t = UniformTexel(memory.Latest());
  EXPECT_FLOAT_EQ(t[0], 0.5f);
  EXPECT_NEAR(t[1], 0.0625f, kHalfRelative * 0.0625f);
  memory.Clean();
}

// In these cases stateDt is clamped to between 1/240 and 1/15 s. A step longer than 1 s, or one
// back in time, clears the memory, so red restarts at 0.125.
TEST_F(MemoryPassesGLTest, StateDtFollowsTheHostTimeAndJumpsClearTheMemory) {
  struct Step {
    double now;
    float stateDt;
    float red;  // 1/8 per frame since the last clear
    const char* what;
  };
  // Dyadic times so every difference is exact.
  const Step steps[] = {
      {8.0, 1.0f / 60.0f, 0.125f, "first frame clears"},
      {8.0, 1.0f / 240.0f, 0.25f, "same time again: the shortest step, not 0"},
      {8.0625, 0.0625f, 0.375f, "0.0625 s apart"},
      {8.1875, 1.0f / 15.0f, 0.5f, "0.125 s apart: the longest step"},
      {9.1875, 1.0f / 15.0f, 0.625f, "exactly 1 s is still no gap"},
      {10.4375, 1.0f / 60.0f, 0.125f, "a jump of 1.25 s clears"},
      {10.375, 1.0f / 60.0f, 0.125f, "a step back clears"},
  };
  // Also from a host sending milliseconds, whose first time is stored before its unit is known.
  for (const double unitsPerSecond : {1.0, 1000.0}) {
    SCOPED_TRACE(unitsPerSecond);
    EffectMemory memory({0.5, 1});
    ASSERT_TRUE(memory.Init(effect_.Vertex(), MemoryText(kAccumulatingLook)));
    for (const Step& step : steps) {
      // The first time is sent with a unit of 1.0 because the host's unit is not known yet.
      const bool first = &step == &steps[0];
      memory.Run(quad_, {16, 12}, ffgl::HostTime(step.now * unitsPerSecond, first ? 1.0 : unitsPerSecond), effect_,
                 inputs_);
      EXPECT_FLOAT_EQ(memory.StateDt(), step.stateDt) << step.what;
      auto t = UniformTexel(memory.Latest());
      EXPECT_FLOAT_EQ(t[0], step.red) << step.what;
      EXPECT_NEAR(t[1], step.stateDt, step.stateDt * kHalfRelative) << step.what;
    }
    memory.Clean();
  }
}

// The memory is half the viewport, and each side is at least 8: 64 x 36 gives 32 x 18, while 10 x
// 10 gives 5 x 5, which is raised to 8 x 8.
TEST_F(MemoryPassesGLTest, SizeFollowsTheViewportAndAReallocationClears) {
  EffectMemory memory({0.5, 1});
  ASSERT_TRUE(memory.Init(effect_.Vertex(), MemoryText(kAccumulatingLook)));
  struct Case {
    Size2 viewport;
    Size2 memory;
    float red;
  };
  const Case cases[] = {
      {{64, 36}, {32, 18}, 0.125f},
      {{64, 36}, {32, 18}, 0.25f},
      {{10, 10}, {8, 8}, 0.125f},  // each side at least 8; the new memory starts cleared
      {{10, 10}, {8, 8}, 0.25f},
  };
  double now = 1.0;
  for (const Case& c : cases) {
    // Each case advances by 1/64 s, so only the change of size can reset red.
    memory.Run(quad_, c.viewport, now += 1.0 / 64.0, effect_, inputs_);
    EXPECT_EQ(memory.Size(), c.memory);
    EXPECT_EQ(memory.Latest().Width(), uint32_t(c.memory.width));
    EXPECT_EQ(memory.Latest().Height(), uint32_t(c.memory.height));
    EXPECT_FLOAT_EQ(UniformTexel(memory.Latest())[0], c.red);
  }
  memory.Clean();
  EXPECT_FALSE(memory.HasSize());
  EXPECT_FALSE(memory.IsReady());
}

TEST_F(MemoryPassesGLTest, MemoryProgramSeesViewportParametersAndItsTexel) {
  effect_.FindParam("Level")->SetValue(42.0f);
  EffectMemory memory({0.5, 1});
  ASSERT_TRUE(memory.Init(effect_.Vertex(), MemoryText(kUniformProbeLook)));
  memory.Run(quad_, {40, 20}, 1.0, effect_, inputs_);
  auto t = UniformTexel(memory.Latest());
  EXPECT_FLOAT_EQ(t[0], 40.0f);  // resolution is the host viewport, not the memory size
  EXPECT_FLOAT_EQ(t[1], 20.0f);
  EXPECT_FLOAT_EQ(t[2], 42.0f);
  // stateTexel.x is 1/20 for the 20-wide memory (half of 40), so frame 0 plus 1000 / 20 gives 50.
  EXPECT_NEAR(t[3], 1000.0f / 20.0f, 0.05f);  // frame 0 + stateTexel.x of a 20-wide memory
  memory.Clean();
}

TEST_F(MemoryPassesGLTest, MemoryStoresNoNegativesWhileThePrePassKeepsThem) {
  EffectMemory memory({0.5, 1});
  ASSERT_TRUE(memory.Init(effect_.Vertex(), MemoryText(kNegativeLook)));
  memory.Run(quad_, {16, 16}, 1.0, effect_, inputs_);
  auto m = UniformTexel(memory.Latest());
  EXPECT_EQ(m, (std::array<float, 4>{0.0f, 0.0f, 2.0f, 0.0f}));
  memory.Clean();

  // A fresh PrePass with an empty cell size takes its size from the render size.
  PrePass pre({0.5, 1036800.0, {}});
  ASSERT_TRUE(pre.Init(effect_.Vertex(), PreText(kNegativeLook)));
  pre.Run(quad_, {64, 36}, effect_, inputs_);
  ExpectHostStateKept("pre pass");
  EXPECT_EQ(pre.Size(), (Size2{64, 36}));  // up to 720 lines the pre-pass is full size
  const std::vector<float> texels = ReadTexture(pre.Texture(), 64, 36);
  EXPECT_FLOAT_EQ(texels[0], -3.0f);
  EXPECT_NEAR(texels[1], -65000.0f, kHalfAt65000);
  EXPECT_FLOAT_EQ(texels[2], 64.0f);  // resolution is the render size
  // preTexel.x is 1/64 here, so the value is 1000 / 64 = 15.625.
  EXPECT_NEAR(texels[3], 1000.0f / 64.0f, 0.01f);
  pre.Clean();
  // Clean releases the target, and Texture() then reports 0.
  EXPECT_EQ(pre.Texture(), 0u);
}

TEST_F(MemoryPassesGLTest, PreCellsFixTheSizeInFullFloatsAndSizesFollowTheRenderSize) {
  // A cell size of {5, 3} fixes the target at 5 x 3 whatever the render size, and in RGBA32F.
  PrePass cells({0.5, 1036800.0, {5, 3}});
  ASSERT_TRUE(cells.Init(effect_.Vertex(), PreText(kNegativeLook)));
  cells.Run(quad_, {64, 36}, effect_, inputs_);
  ASSERT_EQ(cells.Size(), (Size2{5, 3}));
  GLint format = 0;
  glBindTexture(GL_TEXTURE_2D, cells.Texture());
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
  glBindTexture(GL_TEXTURE_2D, 0);
  EXPECT_EQ(format, GL_RGBA32F);
  EXPECT_FLOAT_EQ(ReadTexture(cells.Texture(), 5, 3)[1], -65000.0f);  // exact in 32-bit floats
  cells.Clean();

  PrePass pre({0.5, 1036800.0, {}});
  ASSERT_TRUE(pre.Init(effect_.Vertex(), PreText(kNegativeLook)));
  pre.Run(quad_, {64, 36}, effect_, inputs_);
  // Running twice at 64 x 36 must reuse the same texture, while 32 x 20 must reallocate it and
  // report the new render width as resolution.x.
  const GLuint first = pre.Texture();
  pre.Run(quad_, {64, 36}, effect_, inputs_);
  EXPECT_EQ(pre.Texture(), first);  // a stable size keeps the target
  pre.Run(quad_, {32, 20}, effect_, inputs_);
  EXPECT_EQ(pre.Size(), (Size2{32, 20}));
  EXPECT_FLOAT_EQ(ReadTexture(pre.Texture(), 32, 20)[2], 32.0f);
  pre.Clean();
}

}  // namespace
}  // namespace vyr::test
