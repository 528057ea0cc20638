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
    glGenBuffers(2, pixelBuffers_);
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, pixelBuffers_[0]);
    glBufferData(GL_PIXEL_UNPACK_BUFFER, 16, nullptr, GL_STREAM_DRAW);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, pixelBuffers_[1]);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, draw_.Framebuffer());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, read_.Framebuffer());
    glViewport(1, 2, 5, 6);
    glEnable(GL_SCISSOR_TEST);
    for (unsigned unit : kHostSamplerUnits) glBindSampler(unit, sampler_);
  }
  void TearDown() override {
    for (unsigned unit : kHostSamplerUnits) glBindSampler(unit, 0);
    glDeleteSamplers(1, &sampler_);
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    glDeleteBuffers(2, pixelBuffers_);
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    for (gpu::RenderTarget* t : {&draw_, &read_, &pass_}) t->Destroy();
    GLTest::TearDown();
  }
  gpu::RenderTarget draw_, read_, pass_;
  static constexpr unsigned kHostSamplerUnits[] = {1u, 3u, gpu::kTextureUnits - 1};
  GLuint sampler_ = 0;
  GLuint pixelBuffers_[2] = {};
};

TEST_F(FrameStateGuardGLTest, PassesRestoreWhatTheGuardSavedAndTheHostGetsItBack) {
  EXPECT_EQ(gpu::FrameStateGuard::Running(), nullptr);
  {
    gpu::FrameStateGuard guard(0);
    EXPECT_EQ(gpu::FrameStateGuard::Running(), &guard);
    for (unsigned unit : kHostSamplerUnits) EXPECT_EQ(SamplerOn(unit), 0) << "a host sampler is lifted on unit " << unit;
    EXPECT_EQ(Get(GL_PIXEL_UNPACK_BUFFER_BINDING), 0);
    EXPECT_EQ(Get(GL_PIXEL_PACK_BUFFER_BINDING), 0);
    // The host's unpack buffer is far too small for this: it must not be the source.
    gpu::RenderTarget madeInFrame;
    EXPECT_TRUE(madeInFrame.Create(64, 64, GL_RGBA16F));
    EXPECT_NO_GL_ERROR("a texture made in the frame");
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
  for (unsigned unit : kHostSamplerUnits) EXPECT_EQ(SamplerOn(unit), GLint(sampler_)) << "unit " << unit;
  EXPECT_EQ(Get(GL_PIXEL_UNPACK_BUFFER_BINDING), GLint(pixelBuffers_[0]));
  EXPECT_EQ(Get(GL_PIXEL_PACK_BUFFER_BINDING), GLint(pixelBuffers_[1]));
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
