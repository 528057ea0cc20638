// The frame's guard saves the host's state once; what the frame's passes put back comes from
// it, not from GL, and the host gets everything back when the frame ends. A pass of many
// offscreen draws switches targets through one scope and leaves no texture bound.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "framework/gpu/frame_state_guard.h"
#include "framework/gpu/pass_scope.h"
#include "framework/gpu/render_target.h"
#include "framework/gpu/texture_units.h"
#include "kit/ffglex/FFGLObject.h"
#include "tests/support/gl_test.h"

namespace vyr::test {
namespace {

// Reads one integer GL state; -1 remains if the query writes nothing.
GLint Get(GLenum name) {
  GLint value = -1;
  glGetIntegerv(name, &value);
  return value;
}

// What `binding` (a sampler or a texture target's binding) holds on `unit`.
GLint BindingOn(unsigned unit, GLenum binding) {
  // The helper switches to the unit to query it, then makes GL_TEXTURE0 active again, which is the
  // active unit the tests check for at the end.
  glActiveTexture(GL_TEXTURE0 + unit);
  const GLint name = Get(binding);
  glActiveTexture(GL_TEXTURE0);
  return name;
}

class FrameStateGuardGLTest : public GLTest {
 protected:
  // Sets up the host's state before each test: distinct draw and read framebuffers, viewport (1,
  // 2, 5, 6), scissor enabled, a sampler on three units, and buffers bound to both pixel binding
  // points. The tests check that the guard lifts and then returns each of these.
  void SetUp() override {
    GLTest::SetUp();
    for (gpu::RenderTarget* t : {&draw_, &read_, &pass_, &otherPass_}) ASSERT_TRUE(t->Create(8, 8, GL_RGBA8));
    glGenSamplers(1, &sampler_);
    glGenBuffers(2, pixelBuffers_);
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, pixelBuffers_[0]);
    // Gives the unpack buffer only 16 bytes of storage; the in-frame 64x64 texture below depends
    // on the guard having unbound it.
    glBufferData(GL_PIXEL_UNPACK_BUFFER, 16, nullptr, GL_STREAM_DRAW);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, pixelBuffers_[1]);
    // The draw and read bindings differ, so a check can tell which one a restore returned.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, draw_.Framebuffer());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, read_.Framebuffer());
    glViewport(1, 2, 5, 6);
    glEnable(GL_SCISSOR_TEST);
    for (unsigned unit : kHostSamplerUnits) glBindSampler(unit, sampler_);
  }
  // Undoes everything SetUp bound or enabled, so the next test starts from default bindings.
  void TearDown() override {
    for (unsigned unit : kHostSamplerUnits) glBindSampler(unit, 0);
    glDeleteSamplers(1, &sampler_);
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    glDeleteBuffers(2, pixelBuffers_);
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    for (gpu::RenderTarget* t : {&draw_, &read_, &pass_, &otherPass_}) t->Destroy();
    GLTest::TearDown();
  }
  gpu::RenderTarget draw_, read_, pass_, otherPass_;
  // Unit 1, unit 3 and the last unit below kTextureUnits, which covers the upper edge of the
  // framework's units.
  static constexpr unsigned kHostSamplerUnits[] = {1u, 3u, gpu::kTextureUnits - 1};
  GLuint sampler_ = 0;
  GLuint pixelBuffers_[2] = {};
};

TEST_F(FrameStateGuardGLTest, PassesRestoreWhatTheGuardSavedAndTheHostGetsItBack) {
  EXPECT_EQ(gpu::FrameStateGuard::Running(), nullptr);
  {
    gpu::FrameStateGuard guard(0);
    EXPECT_EQ(gpu::FrameStateGuard::Running(), &guard);
    // Entering the frame unbinds the host's samplers and pixel buffers and turns off scissor, so
    // the frame's code starts from default state.
    for (unsigned unit : kHostSamplerUnits) EXPECT_EQ(BindingOn(unit, GL_SAMPLER_BINDING), 0) << "a host sampler is lifted on unit " << unit;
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
    // box is the (1, 2, 5, 6) saved from SetUp. An x of 1 and a height of 6 rule out the (0, 0, 8,
    // 8) that GL now holds.
    gpu::ViewportToRestore(box);
    EXPECT_EQ(box[0], 1);
    EXPECT_EQ(box[3], 6);
    // The host had no program current, so the saved program is 0.
    EXPECT_EQ(gpu::ProgramToRestore(), 0u);

    {
      // A pass into the host's framebuffer turns the host's scissor back on. A nested offscreen
      // pass turns it off and restores it to on when it ends. Leaving the host pass returns
      // scissor to off, as it is inside the frame.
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
  // Ending the guard puts back each lifted piece: both framebuffers, the viewport, scissor, the
  // samplers on every unit, the pixel buffers, and GL_TEXTURE0 as the active unit.
  EXPECT_EQ(gpu::FrameStateGuard::Running(), nullptr);
  EXPECT_EQ(Get(GL_DRAW_FRAMEBUFFER_BINDING), GLint(draw_.Framebuffer()));
  EXPECT_EQ(Get(GL_READ_FRAMEBUFFER_BINDING), GLint(read_.Framebuffer()));
  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[1], 2);
  EXPECT_EQ(viewport[2], 5);
  EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
  for (unsigned unit : kHostSamplerUnits) EXPECT_EQ(BindingOn(unit, GL_SAMPLER_BINDING), GLint(sampler_)) << "unit " << unit;
  EXPECT_EQ(Get(GL_PIXEL_UNPACK_BUFFER_BINDING), GLint(pixelBuffers_[0]));
  EXPECT_EQ(Get(GL_PIXEL_PACK_BUFFER_BINDING), GLint(pixelBuffers_[1]));
  EXPECT_EQ(Get(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
  EXPECT_NO_GL_ERROR("a frame under the guard");
}

TEST_F(FrameStateGuardGLTest, OutsideAFrameWhatIsRestoredIsReadFromGL) {
  // With no guard running, the values to restore are read live from GL, so they are the pass
  // framebuffer and the width of 8 just set.
  glBindFramebuffer(GL_FRAMEBUFFER, pass_.Framebuffer());
  glViewport(0, 0, 8, 8);
  EXPECT_EQ(gpu::FramebuffersToRestore().draw, pass_.Framebuffer());
  GLint box[4] = {};
  gpu::ViewportToRestore(box);
  EXPECT_EQ(box[2], 8);
  // Scissor was enabled in SetUp and no guard turned it off.
  EXPECT_TRUE(gpu::ScissorEnabledNow());
  {
    gpu::PassScope offscreen(pass_);
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST)) << "an offscreen pass is never clipped";
  }
  EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
}

std::array<GLint, 4> Viewport() {
  std::array<GLint, 4> box{};
  glGetIntegerv(GL_VIEWPORT, box.data());
  return box;
}

void ExpectHostFramebuffersAndViewport(const gpu::RenderTarget& draw, const gpu::RenderTarget& read) {
  EXPECT_EQ(Get(GL_DRAW_FRAMEBUFFER_BINDING), GLint(draw.Framebuffer()));
  EXPECT_EQ(Get(GL_READ_FRAMEBUFFER_BINDING), GLint(read.Framebuffer()));
  EXPECT_EQ(Viewport(), (std::array<GLint, 4>{1, 2, 5, 6}));
}

TEST_F(FrameStateGuardGLTest, OffscreenTargetsSwitchPerDrawAndTheHostStateComesBack) {
  // The same offscreen pass runs once outside a frame and once inside one; both runs must end with
  // the host's framebuffers and viewport.
  for (bool inFrame : {false, true}) {
    SCOPED_TRACE(inFrame ? "in a frame" : "outside a frame");
    {
      std::unique_ptr<gpu::FrameStateGuard> frame;
      if (inFrame) frame = std::make_unique<gpu::FrameStateGuard>(0);
      {
        gpu::PassScope scope(gpu::PassScope::OffscreenTargets{});
        EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST)) << "an offscreen pass is never clipped";
        // SetTarget binds the framebuffer for both draw and read and sets the viewport at the
        // origin with the given size, so 8 by 4 gives (0, 0, 8, 4).
        scope.SetTarget(pass_.Framebuffer(), 8, 4);
        EXPECT_EQ(Get(GL_DRAW_FRAMEBUFFER_BINDING), GLint(pass_.Framebuffer()));
        EXPECT_EQ(Get(GL_READ_FRAMEBUFFER_BINDING), GLint(pass_.Framebuffer()));
        EXPECT_EQ(Viewport(), (std::array<GLint, 4>{0, 0, 8, 4}));
        scope.SetTarget(otherPass_.Framebuffer(), 3, 7);
        EXPECT_EQ(Get(GL_DRAW_FRAMEBUFFER_BINDING), GLint(otherPass_.Framebuffer()));
        EXPECT_EQ(Viewport(), (std::array<GLint, 4>{0, 0, 3, 7}));
      }
      // In a frame the scope puts back what the guard saved, and the scissor stays off.
      ExpectHostFramebuffersAndViewport(draw_, read_);
      // Outside a frame, closing the pass turns the host's scissor back on; inside a frame, the
      // guard keeps it off until the frame ends.
      EXPECT_EQ(glIsEnabled(GL_SCISSOR_TEST), !inFrame);
    }
    ExpectHostFramebuffersAndViewport(draw_, read_);
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
  }
  {
    // Into the host's framebuffer the target is the host's own.
    gpu::PassScope host(gpu::PassScope::HostFramebuffer{});
    // On a host-framebuffer scope, SetTarget keeps the host's bindings and viewport; the pass
    // framebuffer and the 8x8 size are not applied.
    host.SetTarget(pass_.Framebuffer(), 8, 8);
    ExpectHostFramebuffersAndViewport(draw_, read_);
  }
  EXPECT_NO_GL_ERROR("switching targets");
}

TEST_F(FrameStateGuardGLTest, APassScopeUnbindsTexturesOfEitherTarget) {
  ffglex::GLTexture flat = ffglex::GLTexture::Make(), layered = ffglex::GLTexture::Make(),
                    volume = ffglex::GLTexture::Make();
  {
    gpu::PassScope scope(pass_);
    scope.BindTexture(0, flat.Name());  // a 2D texture unless told otherwise
    scope.BindTexture(0, layered.Name(), GL_TEXTURE_2D_ARRAY);  // both kinds on one unit
    scope.BindTexture(5, layered.Name(), GL_TEXTURE_2D_ARRAY);
    scope.BindTexture(6, volume.Name(), GL_TEXTURE_3D);  // not a kind it binds
    scope.BindTexture(gpu::kTextureUnits, flat.Name());   // past the units it owns
    // GL_TEXTURE0 is active again even after the binds on units 5 and 6.
    EXPECT_EQ(Get(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
    EXPECT_EQ(BindingOn(0, GL_TEXTURE_BINDING_2D), GLint(flat.Name()));
    EXPECT_EQ(BindingOn(0, GL_TEXTURE_BINDING_2D_ARRAY), GLint(layered.Name()));
    EXPECT_EQ(BindingOn(5, GL_TEXTURE_BINDING_2D_ARRAY), GLint(layered.Name()));
    // Only the 2D array kind was bound on unit 5, so its 2D binding stays empty.
    EXPECT_EQ(BindingOn(5, GL_TEXTURE_BINDING_2D), 0);
    EXPECT_EQ(BindingOn(6, GL_TEXTURE_BINDING_3D), 0);
    EXPECT_EQ(BindingOn(gpu::kTextureUnits, GL_TEXTURE_BINDING_2D), 0);
  }
  // Closing the scope clears both the 2D and the 2D array binding on each unit it bound, including
  // unit 0, which held both kinds at once.
  for (unsigned unit : {0u, 5u}) {
    EXPECT_EQ(BindingOn(unit, GL_TEXTURE_BINDING_2D), 0) << "unit " << unit;
    EXPECT_EQ(BindingOn(unit, GL_TEXTURE_BINDING_2D_ARRAY), 0) << "unit " << unit;
  }
  EXPECT_EQ(Get(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
  // A scope on a single offscreen target also hands back the host's framebuffers, viewport and
  // scissor when it ends.
  ExpectHostFramebuffersAndViewport(draw_, read_);
  EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
  EXPECT_NO_GL_ERROR("binding textures");
}

}  // namespace
}  // namespace vyr::test
