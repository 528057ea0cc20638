// A pass of many offscreen draws through one scope: it switches targets without touching
// what it restores, and every texture it bound, of either target kind, is unbound after.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "framework/gpu/frame_state_guard.h"
#include "framework/gpu/pass_scope.h"
#include "framework/gpu/render_target.h"
#include "kit/ffglex/FFGLObject.h"
#include "tests/support/gl_test.h"

namespace vyr::test {
namespace {

// Starts at -1 so a query that writes nothing shows as a mismatch instead of passing as a zero
// binding.
GLint Get(GLenum name) {
  GLint value = -1;
  glGetIntegerv(name, &value);
  return value;
}

std::array<GLint, 4> Viewport() {
  std::array<GLint, 4> box{};
  glGetIntegerv(GL_VIEWPORT, box.data());
  return box;
}

GLint BoundOn(unsigned unit, GLenum binding) {
  glActiveTexture(GL_TEXTURE0 + unit);
  const GLint texture = Get(binding);
  glActiveTexture(GL_TEXTURE0);
  return texture;
}

// The host's draw and read framebuffers are separate targets, so a scope that restored one binding
// into both would fail the checks.
class PassScopeGLTest : public GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    // An ASSERT in SetUp ends SetUp only, but gtest then skips the test body.
    for (gpu::RenderTarget* t : {&hostDraw_, &hostRead_, &first_, &second_}) ASSERT_TRUE(t->Create(8, 8, GL_RGBA8));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, hostDraw_.Framebuffer());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, hostRead_.Framebuffer());
    // A viewport of 1,2,5,6 and the scissor on differ from anything a pass sets, so a missed
    // restore shows.
    glViewport(1, 2, 5, 6);
    glEnable(GL_SCISSOR_TEST);
  }
  // Puts the default framebuffer back and the scissor off before the base fixture tears down.
  void TearDown() override {
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    GLTest::TearDown();
  }

  // Checks the five pieces of state SetUp left, plus unit 0 active.
  void ExpectHostStateBack() {
    EXPECT_EQ(Get(GL_DRAW_FRAMEBUFFER_BINDING), GLint(hostDraw_.Framebuffer()));
    EXPECT_EQ(Get(GL_READ_FRAMEBUFFER_BINDING), GLint(hostRead_.Framebuffer()));
    EXPECT_EQ(Viewport(), (std::array<GLint, 4>{1, 2, 5, 6}));
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    EXPECT_EQ(Get(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
  }

  gpu::RenderTarget hostDraw_, hostRead_, first_, second_;
};

TEST_F(PassScopeGLTest, OffscreenTargetsSwitchPerDrawAndTheHostStateComesBack) {
  // The same pass runs twice: bare, then inside a FrameStateGuard.
  for (bool inFrame : {false, true}) {
    SCOPED_TRACE(inFrame ? "in a frame" : "outside a frame");
    {
      // In a frame the scope restores what the frame's guard saved.
      std::unique_ptr<gpu::FrameStateGuard> frame;
      // The guard is made before the scope and outlives it, so the scope is destroyed first, in
      // the inner block.
      if (inFrame) frame = std::make_unique<gpu::FrameStateGuard>(0);
      {
        gpu::PassScope scope(gpu::PassScope::OffscreenTargets{});
        EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST)) << "an offscreen pass is never clipped";
        // The viewport follows the size passed, not the target's 8 x 8: 8,4 gives {0,0,8,4}. Draw
        // and read both bind the target.
        scope.SetTarget(first_.Framebuffer(), 8, 4);
        EXPECT_EQ(Get(GL_DRAW_FRAMEBUFFER_BINDING), GLint(first_.Framebuffer()));
        EXPECT_EQ(Get(GL_READ_FRAMEBUFFER_BINDING), GLint(first_.Framebuffer()));
        EXPECT_EQ(Viewport(), (std::array<GLint, 4>{0, 0, 8, 4}));
        scope.SetTarget(second_.Framebuffer(), 3, 7);
        EXPECT_EQ(Get(GL_DRAW_FRAMEBUFFER_BINDING), GLint(second_.Framebuffer()));
        EXPECT_EQ(Viewport(), (std::array<GLint, 4>{0, 0, 3, 7}));
      }
      // Once the scope ends, the bindings and viewport are the host's again, but the scissor stays
      // off until the guard ends.
      if (inFrame) {
        EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST)) << "the frame keeps the scissor off until it ends";
        EXPECT_EQ(Get(GL_DRAW_FRAMEBUFFER_BINDING), GLint(hostDraw_.Framebuffer()));
        EXPECT_EQ(Viewport(), (std::array<GLint, 4>{1, 2, 5, 6}));
      }
    }
    // In both runs the host's state is back once the outer block ends.
    ExpectHostStateBack();
  }
  {
    // Into the host's framebuffer the target is the host's own.
    gpu::PassScope host(gpu::PassScope::HostFramebuffer{});
    // A host-framebuffer scope ignores the framebuffer and size passed: the host's binding and
    // viewport stay.
    host.SetTarget(first_.Framebuffer(), 8, 8);
    EXPECT_EQ(Get(GL_DRAW_FRAMEBUFFER_BINDING), GLint(hostDraw_.Framebuffer()));
    EXPECT_EQ(Viewport(), (std::array<GLint, 4>{1, 2, 5, 6}));
  }
  ExpectHostStateBack();
  EXPECT_NO_GL_ERROR("switching targets");
}

TEST_F(PassScopeGLTest, TexturesOfEitherTargetAreUnboundOnLeaving) {
  ffglex::GLTexture flat = ffglex::GLTexture::Make(), layered = ffglex::GLTexture::Make(),
                    volume = ffglex::GLTexture::Make();
  {
    gpu::PassScope scope(first_);
    scope.BindTexture(0, flat.Name());  // a 2D texture unless told otherwise
    scope.BindTexture(0, layered.Name(), GL_TEXTURE_2D_ARRAY);  // both kinds on one unit
    scope.BindTexture(5, layered.Name(), GL_TEXTURE_2D_ARRAY);
    scope.BindTexture(6, volume.Name(), GL_TEXTURE_3D);        // not a kind it binds
    scope.BindTexture(gpu::kTextureUnits, flat.Name());         // past the units it owns
    EXPECT_EQ(Get(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
    EXPECT_EQ(BoundOn(0, GL_TEXTURE_BINDING_2D), GLint(flat.Name()));
    EXPECT_EQ(BoundOn(0, GL_TEXTURE_BINDING_2D_ARRAY), GLint(layered.Name()));
    EXPECT_EQ(BoundOn(5, GL_TEXTURE_BINDING_2D_ARRAY), GLint(layered.Name()));
    EXPECT_EQ(BoundOn(5, GL_TEXTURE_BINDING_2D), 0);
    EXPECT_EQ(BoundOn(6, GL_TEXTURE_BINDING_3D), 0);
    EXPECT_EQ(BoundOn(gpu::kTextureUnits, GL_TEXTURE_BINDING_2D), 0);
  }
  // Both kinds are unbound on each unit used, including unit 0, which held both at once.
  for (unsigned unit : {0u, 5u}) {
    EXPECT_EQ(BoundOn(unit, GL_TEXTURE_BINDING_2D), 0) << "unit " << unit;
    EXPECT_EQ(BoundOn(unit, GL_TEXTURE_BINDING_2D_ARRAY), 0) << "unit " << unit;
  }
  ExpectHostStateBack();
  EXPECT_NO_GL_ERROR("binding textures");
}

}  // namespace
}  // namespace vyr::test
