// The frame's guard saves the host's state once; what the frame's passes put back comes from
// it, not from GL, and the host gets everything back when the frame ends.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include "framework/gpu/frame_state_guard.h"
#include "framework/gpu/pass_scope.h"
#include "framework/gpu/render_target.h"
#include "framework/gpu/texture_units.h"
#include "tests/support/gl_test.h"

namespace vyr::test {
namespace {

GLint Get(GLenum name) {
  GLint value = -1;
  glGetIntegerv(name, &value);
  return value;
}

GLint SamplerOn(unsigned unit) {
  glActiveTexture(GL_TEXTURE0 + unit);
  const GLint sampler = Get(GL_SAMPLER_BINDING);
  glActiveTexture(GL_TEXTURE0);
  return sampler;
}

class FrameStateGuardGLTest : public GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    for (gpu::RenderTarget* t : {&draw_, &read_, &pass_}) ASSERT_TRUE(t->Create(8, 8, GL_RGBA8));
    glGenSamplers(1, &sampler_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, draw_.Framebuffer());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, read_.Framebuffer());
    glViewport(1, 2, 5, 6);
    glEnable(GL_SCISSOR_TEST);
    for (unsigned unit : {1u, 3u}) glBindSampler(unit, sampler_);
  }
  void TearDown() override {
    for (unsigned unit : {1u, 3u}) glBindSampler(unit, 0);
    glDeleteSamplers(1, &sampler_);
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    for (gpu::RenderTarget* t : {&draw_, &read_, &pass_}) t->Destroy();
    GLTest::TearDown();
  }
  gpu::RenderTarget draw_, read_, pass_;
  GLuint sampler_ = 0;
};

TEST_F(FrameStateGuardGLTest, PassesRestoreWhatTheGuardSavedAndTheHostGetsItBack) {
  EXPECT_EQ(gpu::FrameStateGuard::Running(), nullptr);
  {
    gpu::FrameStateGuard guard(0, gpu::UnitBit(0) | gpu::UnitBit(1));
    EXPECT_EQ(gpu::FrameStateGuard::Running(), &guard);
    EXPECT_EQ(SamplerOn(1), 0) << "a host sampler on a unit the frame samples from is lifted";
    EXPECT_EQ(SamplerOn(3), GLint(sampler_)) << "units the frame leaves alone are not touched";
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    EXPECT_FALSE(gpu::ScissorEnabledNow());

    // GL now holds other values: what a pass restores must still be the host's.
    glBindFramebuffer(GL_FRAMEBUFFER, pass_.Framebuffer());
    glViewport(0, 0, 8, 8);
    const ffglex::FramebufferBindings framebuffers = gpu::FramebuffersToRestore();
    EXPECT_EQ(framebuffers.draw, draw_.Framebuffer());
    EXPECT_EQ(framebuffers.read, read_.Framebuffer());
    GLint box[4] = {};
    gpu::ViewportToRestore(box);
    EXPECT_EQ(box[0], 1);
    EXPECT_EQ(box[3], 6);
    EXPECT_EQ(gpu::ProgramToRestore(), 0u);

    {
      gpu::PassScope host(gpu::PassScope::HostFramebuffer{});
      EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST)) << "the host's framebuffer is drawn under the host's scissor";
      EXPECT_TRUE(gpu::ScissorEnabledNow());
      {
        gpu::PassScope offscreen(pass_);
        EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST)) << "an offscreen pass is never clipped";
      }
      EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    }
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
  }
  EXPECT_EQ(gpu::FrameStateGuard::Running(), nullptr);
  EXPECT_EQ(Get(GL_DRAW_FRAMEBUFFER_BINDING), GLint(draw_.Framebuffer()));
  EXPECT_EQ(Get(GL_READ_FRAMEBUFFER_BINDING), GLint(read_.Framebuffer()));
  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[1], 2);
  EXPECT_EQ(viewport[2], 5);
  EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
  EXPECT_EQ(SamplerOn(1), GLint(sampler_));
  EXPECT_EQ(SamplerOn(3), GLint(sampler_));
  EXPECT_EQ(Get(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
  EXPECT_NO_GL_ERROR("a frame under the guard");
}

TEST_F(FrameStateGuardGLTest, OutsideAFrameWhatIsRestoredIsReadFromGL) {
  glBindFramebuffer(GL_FRAMEBUFFER, pass_.Framebuffer());
  glViewport(0, 0, 8, 8);
  EXPECT_EQ(gpu::FramebuffersToRestore().draw, pass_.Framebuffer());
  GLint box[4] = {};
  gpu::ViewportToRestore(box);
  EXPECT_EQ(box[2], 8);
  EXPECT_TRUE(gpu::ScissorEnabledNow());
  {
    gpu::PassScope offscreen(pass_);
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST)) << "an offscreen pass is never clipped";
  }
  EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
}

}  // namespace
}  // namespace vyr::test
