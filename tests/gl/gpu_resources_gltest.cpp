/*
 * Exercises GPU resource types in a live GL context. It covers a single render target's creation,
 * texture parameters, refusal and teardown; a two-member ping-pong pair's alternation and warm-up;
 * a per-context pool of shared targets keyed by size and counted by references; and a set of field
 * targets that survives an unchanged grid but is rebuilt, cleared and re-warmed on a new grid
 * height, a missing member or after Destroy. Several tests also check that resource work puts back
 * the host's framebuffer bindings, texture binding, viewport and clear colour. The field-set
 * fixture destroys its set after every test, so each one starts empty.
 */
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "framework/gpu/field_grid.h"
#include "framework/gpu/field_targets.h"
#include "framework/gpu/ping_pong_pair.h"
#include "framework/gpu/render_target.h"
#include "framework/gpu/shared_target_pool.h"
#include "tests/gl/gpu_test_support.h"
#include "tests/support/gl_test.h"

namespace vyr::test {
namespace {

using gpu::RenderTarget;

// Returns one integer of GL state; starting at -1 keeps a query that wrote nothing distinct from
// binding 0.
GLint Get(GLenum name) {
  GLint value = -1;
  glGetIntegerv(name, &value);
  return value;
}

// Parameterised by the internal format passed to Create; the impossible-size test below uses it as
// a plain fixture and never calls GetParam.
class RenderTargetGLTest : public GLTest, public ::testing::WithParamInterface<GLenum> {};

TEST_P(RenderTargetGLTest, CreatesALinearClampedTextureWithItsFramebuffer) {
  // Separate draw and read framebuffers, so the checks after Create can tell whether each binding
  // was put back on its own rather than both reset to one value or to 0.
  GLuint hostDraw = 0, hostRead = 0;
  glGenFramebuffers(1, &hostDraw);
  glGenFramebuffers(1, &hostRead);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, hostDraw);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, hostRead);

  RenderTarget target;
  ASSERT_TRUE(target.Create(7, 5, GetParam()));
  EXPECT_TRUE(target.Exists());
  EXPECT_EQ(target.Width(), 7u);
  EXPECT_EQ(target.Height(), 5u);
  EXPECT_EQ(target.Format(), GetParam());
  EXPECT_EQ(Get(GL_DRAW_FRAMEBUFFER_BINDING), GLint(hostDraw));
  EXPECT_EQ(Get(GL_READ_FRAMEBUFFER_BINDING), GLint(hostRead));
  // Create must also leave no 2D texture bound.
  EXPECT_EQ(Get(GL_TEXTURE_BINDING_2D), 0);

  // Bound only for the queries and unbound again at once, so later checks and tests start from
  // texture binding 0.
  glBindTexture(GL_TEXTURE_2D, target.Texture());
  GLint format = 0, minFilter = 0, magFilter = 0, wrapS = 0, wrapT = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrapS);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrapT);
  glBindTexture(GL_TEXTURE_2D, 0);
  // The internal format the driver reports must equal the requested one, for example GL_RGBA16F
  // in, GL_RGBA16F out.
  EXPECT_EQ(GLenum(format), GetParam());
  EXPECT_EQ(minFilter, GL_LINEAR);
  EXPECT_EQ(magFilter, GL_LINEAR);
  EXPECT_EQ(wrapS, GL_CLAMP_TO_EDGE);
  EXPECT_EQ(wrapT, GL_CLAMP_TO_EDGE);

  // Creating over a live target fails and leaves it as it was.
  GLuint framebuffer = target.Framebuffer(), texture = target.Texture();
  EXPECT_FALSE(target.Create(3, 3, GL_RGBA8));
  EXPECT_EQ(target.Framebuffer(), framebuffer);
  EXPECT_EQ(target.Texture(), texture);
  EXPECT_EQ(target.Width(), 7u);

  // Destroy deletes both GL names and zeroes the size, so the framebuffer and texture queries
  // below report that neither name exists.
  target.Destroy();
  EXPECT_FALSE(target.Exists());
  EXPECT_FALSE(glIsFramebuffer(framebuffer));
  EXPECT_FALSE(glIsTexture(texture));
  EXPECT_EQ(target.Width(), 0u);
  target.Destroy();  // harmless on an empty target

  // GL_FRAMEBUFFER resets draw and read bindings together before the host framebuffers are
  // deleted.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &hostDraw);
  glDeleteFramebuffers(1, &hostRead);
  EXPECT_NO_GL_ERROR("target lifecycle");
}

// Runs the lifecycle once each for 8-bit normalised, half-float and float storage.
INSTANTIATE_TEST_SUITE_P(Formats, RenderTargetGLTest, ::testing::Values(GL_RGBA8, GL_RGBA16F, GL_RGBA32F));

TEST_F(RenderTargetGLTest, ImpossibleSizeLeavesTheTargetEmptyWithoutAGLError) {
  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  // One past the driver's limit, for example a limit of 16384 gives 16385; together with the zero
  // sizes, Create must refuse each shape and leave no GL error behind.
  const uint32_t tooLarge = uint32_t(maxSize) + 1;
  for (auto [width, height] : {std::pair<uint32_t, uint32_t>{tooLarge, 4}, {4, tooLarge}, {0, 4}, {4, 0}}) {
    RenderTarget target;
    EXPECT_FALSE(target.Create(width, height, GL_RGBA16F)) << width << " x " << height;
    EXPECT_FALSE(target.Exists());
    EXPECT_EQ(target.Texture(), 0u);
    EXPECT_NO_GL_ERROR("refusing " + std::to_string(width) + " x " + std::to_string(height));
  }
}

class PingPongPairGLTest : public GLTest {};

// With two members and a fresh pair, Warm reads 0, 0, 1, 1 over four passes, and Next always names
// the other member's texture.
TEST_F(PingPongPairGLTest, FirstTwoPassesAfterAResetRunCold) {
  gpu::PingPongPair pair;
  ASSERT_TRUE(pair.Create(4, 4, GL_RGBA16F));
  const GLuint first = pair.Current().Texture();
  const float expectedWarm[] = {0.0f, 0.0f, 1.0f, 1.0f};
  for (float warm : expectedWarm) {
    EXPECT_EQ(pair.Warm(), warm);
    EXPECT_NE(pair.Next().Texture(), pair.Current().Texture());
    pair.FlipAndStep();
  }
  // Four flips are an even count, so the pair is back on the member it began with.
  EXPECT_EQ(pair.Current().Texture(), first) << "four flips come back to the first member";
  pair.ResetHistory();
  EXPECT_EQ(pair.Warm(), 0.0f);
  pair.Destroy();
  EXPECT_FALSE(pair.Exists());
}

class SharedTargetPoolGLTest : public GLTest {};

// Two acquires of 40 x 30 return the same entry with two references and add exactly one entry; the
// pool makes it as GL_RGBA8.
TEST_F(SharedTargetPoolGLTest, EqualSizesShareOneEntryUntilTheLastRelease) {
  const size_t entries = gpu::SharedTargetPool::EntryCount();
  gpu::SharedTarget* first = nullptr;
  gpu::SharedTarget* second = nullptr;
  ASSERT_TRUE(gpu::SharedTargetPool::Acquire(&first, 40, 30));
  ASSERT_TRUE(gpu::SharedTargetPool::Acquire(&second, 40, 30));
  EXPECT_EQ(first, second);
  EXPECT_EQ(first->references, 2);
  EXPECT_EQ(first->target.Format(), GLenum(GL_RGBA8));
  EXPECT_EQ(gpu::SharedTargetPool::EntryCount(), entries + 1);
  // Asking again for the size it holds changes nothing.
  ASSERT_TRUE(gpu::SharedTargetPool::Acquire(&first, 40, 30));
  EXPECT_EQ(second->references, 2);

  GLuint texture = first->target.Texture();
  // Release clears the handle and drops one reference; the texture stays because the other handle
  // still holds the entry.
  gpu::SharedTargetPool::Release(&first);
  EXPECT_EQ(first, nullptr);
  EXPECT_EQ(second->references, 1);
  EXPECT_TRUE(glIsTexture(texture));

  // A new size moves the handle: the old entry goes with its last reference.
  ASSERT_TRUE(gpu::SharedTargetPool::Acquire(&second, 41, 30));
  EXPECT_FALSE(glIsTexture(texture));
  EXPECT_EQ(second->width, 41u);
  EXPECT_EQ(gpu::SharedTargetPool::EntryCount(), entries + 1);
  gpu::SharedTargetPool::Release(&second);
  gpu::SharedTargetPool::Release(&second);  // a null handle is harmless
  EXPECT_EQ(gpu::SharedTargetPool::EntryCount(), entries);
  EXPECT_NO_GL_ERROR("pool");
}

// Entries belong to the context that made them: the same size asked for from a second context gets
// its own entry.
TEST_F(SharedTargetPoolGLTest, AnotherContextNeverGetsTheEntry) {
  const size_t entries = gpu::SharedTargetPool::EntryCount();
  gpu::SharedTarget* here = nullptr;
  ASSERT_TRUE(gpu::SharedTargetPool::Acquire(&here, 32, 32));
  {
    SecondGLContext second;
    ASSERT_TRUE(second.IsCurrent());
    gpu::SharedTarget* there = nullptr;
    ASSERT_TRUE(gpu::SharedTargetPool::Acquire(&there, 32, 32));
    EXPECT_NE(there, here);
    EXPECT_EQ(here->references, 1);
    EXPECT_EQ(gpu::SharedTargetPool::EntryCount(), entries + 2);
    gpu::SharedTargetPool::Release(&there);
  }
  // The second context's entry was released before that context went away, so only this context's
  // entry is left.
  EXPECT_EQ(gpu::SharedTargetPool::EntryCount(), entries + 1);
  gpu::SharedTargetPool::Release(&here);
  EXPECT_EQ(gpu::SharedTargetPool::EntryCount(), entries);
}

// Owns one field set per test; TearDown destroys it before the base class tears down, so no test
// has to clean up its set itself.
class FieldTargetSetGLTest : public GLTest {
 protected:
  void TearDown() override {
    set_.Destroy();
    GLTest::TearDown();
  }
  gpu::FieldTargetSet set_;
};

TEST_F(FieldTargetSetGLTest, SameGridKeepsTheSetAndItsHistory) {
  bool rebuilt = false;
  // The two flags decide whether motionField and inertia are built; here only motionField is. A
  // 1920 x 1080 grid gives 480 x 270 mask work targets, and a fresh build sets every pair's warmUp
  // to 2.
  ASSERT_TRUE(set_.Ensure(gpu::FieldGrid::ForViewport(1920, 1080), true, false, &rebuilt));
  EXPECT_TRUE(rebuilt);
  EXPECT_EQ(set_.maskWorkA.Width(), 480u);
  EXPECT_EQ(set_.maskWorkA.Height(), 270u);
  EXPECT_EQ(set_.maskField.warmUp, 2);
  EXPECT_TRUE(set_.motionField.Exists());
  EXPECT_FALSE(set_.inertia.Exists());
  set_.maskField.FlipAndStep();
  set_.physics.FlipAndStep();
  const GLuint maskTexture = set_.maskField.Current().Texture();

  // 1280 x 720 has the same grid height: nothing changes.
  ASSERT_TRUE(set_.Ensure(gpu::FieldGrid::ForViewport(1280, 720), true, false, &rebuilt));
  EXPECT_FALSE(rebuilt);
  EXPECT_EQ(set_.maskField.Current().Texture(), maskTexture);
  EXPECT_EQ(set_.maskField.warmUp, 1);
  EXPECT_EQ(set_.physics.warmUp, 1);
}

TEST_F(FieldTargetSetGLTest, NewGridHeightRebuildsClearedWithFreshWarmUp) {
  bool rebuilt = false;
  ASSERT_TRUE(set_.Ensure(gpu::FieldGrid::ForViewport(1920, 1080), true, true, &rebuilt));
  set_.maskField.FlipAndStep();
  set_.physics.FlipAndStep();
  set_.motionField.FlipAndStep();
  // Dirty a physics member so the clear on rebuild is visible.
  glBindFramebuffer(GL_FRAMEBUFFER, set_.physics.targets[1].Framebuffer());
  glClearColor(0.5f, 0.5f, 0.5f, 0.5f);
  glClear(GL_COLOR_BUFFER_BIT);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // An unusual clear colour and viewport, so the checks below show whether the rebuild's clearing
  // puts the host values back.
  glClearColor(0.25f, 0.0f, 0.0f, 1.0f);  // an unusual host clear colour survives
  glViewport(3, 4, 50, 60);

  ASSERT_TRUE(set_.Ensure(gpu::FieldGrid::ForViewport(1920, 1200), true, true, &rebuilt));
  EXPECT_TRUE(rebuilt);
  EXPECT_EQ(set_.maskWorkB.Height(), 300u);
  EXPECT_EQ(set_.inertia.Height(), 300u);
  // After a rebuild, each pair starts over on member 0 with two cold passes ahead.
  for (gpu::PingPongPair* pair : {&set_.maskField, &set_.motionField, &set_.physics, &set_.spring}) {
    EXPECT_EQ(pair->warmUp, 2);
    EXPECT_EQ(pair->current, 0);
  }
  for (gpu::PingPongPair* pair : {&set_.motionField, &set_.physics, &set_.spring}) {
    for (const RenderTarget& member : pair->targets) {
      // ASSERT stops at the first texel that is not zero, rather than reporting every texel of a
      // large target.
      for (float v : ReadTarget(member)) ASSERT_EQ(v, 0.0f);
    }
  }
  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[0], 3);
  EXPECT_EQ(viewport[3], 60);
  GLfloat clear[4] = {};
  glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
  EXPECT_EQ(clear[0], 0.25f);
  // The rebuild leaves the default framebuffer bound, as the test left it before Ensure.
  EXPECT_EQ(Get(GL_DRAW_FRAMEBUFFER_BINDING), 0);
  // Restores the default clear colour so that later tests do not inherit 0.25 red.
  glClearColor(0, 0, 0, 0);
  EXPECT_NO_GL_ERROR("rebuild");
}

TEST_F(FieldTargetSetGLTest, AMissingMemberRebuildsTheWholeSet) {
  bool rebuilt = false;
  ASSERT_TRUE(set_.Ensure(gpu::FieldGrid::ForViewport(640, 480), false, false, &rebuilt));
  EXPECT_FALSE(set_.motionField.Exists());
  set_.maskField.FlipAndStep();
  // One destroyed member is enough: the next Ensure on the same grid rebuilds every pair, so
  // maskField's warmUp goes from 1 back to 2.
  set_.spring.targets[1].Destroy();
  ASSERT_TRUE(set_.Ensure(gpu::FieldGrid::ForViewport(640, 480), false, false, &rebuilt));
  EXPECT_TRUE(rebuilt);
  EXPECT_TRUE(set_.spring.Exists());
  EXPECT_EQ(set_.maskField.warmUp, 2);
}

TEST_F(FieldTargetSetGLTest, DestroyForgetsTheSizeSoTheNextFrameRebuilds) {
  bool rebuilt = false;
  ASSERT_TRUE(set_.Ensure(gpu::FieldGrid::ForViewport(1920, 1080), false, false, &rebuilt));
  // Destroy zeroes the stored height, so an Ensure for the very same grid still counts as a change
  // and rebuilds.
  set_.Destroy();
  EXPECT_EQ(set_.height, 0);
  EXPECT_FALSE(set_.physics.Exists());
  ASSERT_TRUE(set_.Ensure(gpu::FieldGrid::ForViewport(1920, 1080), false, false, &rebuilt));
  EXPECT_TRUE(rebuilt);
}

}  // namespace
}  // namespace vyr::test
