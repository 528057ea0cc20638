/*
 * Checks that the GL object owners, and the framework classes that hold them, are move-only and
 * free their objects exactly when expected. Compile-time asserts fix the copy and move traits.
 * ExpectOwnership then takes one owner kind through making, moving, move-assignment, scope exit
 * and Reset, asking GL after each step whether the name is still an object. Separate tests cover a
 * shader made from an existing name, Release handing a name back without deleting it, a moved
 * RenderTarget, and an FFGLShader whose program is shared by reference count.
 */
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <type_traits>
#include <utility>

#include "framework/gpu/render_target.h"
#include "kit/ffglex/FFGLObject.h"
#include "kit/ffglex/FFGLScreenQuad.h"
#include "kit/ffglex/FFGLShader.h"
#include "tests/support/gl_test.h"

namespace vyr::test {
namespace {

// True only when Owner can be moved but never copied, in both construction and assignment, so
// copying cannot duplicate a name.
template <class Owner>
constexpr bool kMoveOnly = !std::is_copy_constructible_v<Owner> && !std::is_copy_assignable_v<Owner> &&
                           std::is_move_constructible_v<Owner> && std::is_move_assignable_v<Owner>;

static_assert(kMoveOnly<ffglex::GLTexture> && kMoveOnly<ffglex::GLFramebuffer> && kMoveOnly<ffglex::GLRenderbuffer> &&
                  kMoveOnly<ffglex::GLBuffer> && kMoveOnly<ffglex::GLVertexArray> && kMoveOnly<ffglex::GLQuery> &&
                  kMoveOnly<ffglex::GLSampler> && kMoveOnly<ffglex::GLProgram> && kMoveOnly<ffglex::GLShaderObject>,
              "every GL object kind has one owner");
// RenderTarget, FFGLShader and FFGLScreenQuad must follow the same rule as the owners they build
// on.
static_assert(kMoveOnly<gpu::RenderTarget> && kMoveOnly<ffglex::FFGLShader> && kMoveOnly<ffglex::FFGLScreenQuad>,
              "the framework's holders of GL objects are owners too");

class FFGLObjectGLTest : public GLTest {};

// `is` asks GL whether a name is an object of the owner's kind; most kinds become objects
// only once bound or begun, so `bind` does that to each name made.
template <class Owner, class Is>
void ExpectOwnership(const char* kind, void (*bind)(GLuint), Is is) {
  SCOPED_TRACE(kind);
  // Set inside the block and read after it, so the object can still be checked once every owner in
  // the block is destroyed.
  GLuint name = 0;
  {
    Owner owner = Owner::Make();
    ASSERT_TRUE(owner);
    name = owner.Name();
    bind(name);
    EXPECT_TRUE(is(name));

    // Moving must hand the name over unchanged and leave the source empty, with name 0.
    Owner moved = std::move(owner);
    EXPECT_FALSE(owner) << "empty after a move";
    EXPECT_EQ(owner.Name(), 0u);
    EXPECT_EQ(moved.Name(), name);

    // A second live object is made and bound, so move-assigning over it shows whether the old name
    // is deleted.
    Owner assigned = Owner::Make();
    const GLuint replaced = assigned.Name();
    bind(replaced);
    assigned = std::move(moved);
    EXPECT_FALSE(is(replaced)) << "an owner assigned to frees what it held";
    EXPECT_EQ(assigned.Name(), name);
    EXPECT_TRUE(is(name));
  }
  // By now owner, moved and assigned have all been destroyed, and only assigned still held the
  // name.
  EXPECT_FALSE(is(name)) << "destruction frees the object";

  Owner reset = Owner::Make();
  bind(reset.Name());
  const GLuint resetName = reset.Name();
  // Reset must delete the object while the owner itself stays alive, and leave the owner empty.
  reset.Reset();
  EXPECT_FALSE(reset);
  EXPECT_FALSE(is(resetName));
  reset.Reset();  // harmless when empty
  EXPECT_NO_GL_ERROR(kind);
}

TEST_F(FFGLObjectGLTest, EveryKindIsFreedByResetDestructionOrAssignmentAndEmptyAfterAMove) {
  ExpectOwnership<ffglex::GLTexture>(
      "texture", [](GLuint n) { glBindTexture(GL_TEXTURE_2D, n); glBindTexture(GL_TEXTURE_2D, 0); }, glIsTexture);
  ExpectOwnership<ffglex::GLFramebuffer>(
      "framebuffer", [](GLuint n) { glBindFramebuffer(GL_FRAMEBUFFER, n); glBindFramebuffer(GL_FRAMEBUFFER, 0); },
      glIsFramebuffer);
  ExpectOwnership<ffglex::GLRenderbuffer>(
      "renderbuffer", [](GLuint n) { glBindRenderbuffer(GL_RENDERBUFFER, n); glBindRenderbuffer(GL_RENDERBUFFER, 0); },
      glIsRenderbuffer);
  ExpectOwnership<ffglex::GLBuffer>(
      "buffer", [](GLuint n) { glBindBuffer(GL_ARRAY_BUFFER, n); glBindBuffer(GL_ARRAY_BUFFER, 0); }, glIsBuffer);
  ExpectOwnership<ffglex::GLVertexArray>(
      "vertex array", [](GLuint n) { glBindVertexArray(n); glBindVertexArray(0); }, glIsVertexArray);
  ExpectOwnership<ffglex::GLQuery>(
      "query", [](GLuint n) { glBeginQuery(GL_SAMPLES_PASSED, n); glEndQuery(GL_SAMPLES_PASSED); }, glIsQuery);
  ExpectOwnership<ffglex::GLSampler>(
      "sampler", [](GLuint n) { glBindSampler(0, n); glBindSampler(0, 0); }, glIsSampler);
  // There is no bind step, so the program name from Make must already count as a program for
  // glIsProgram.
  ExpectOwnership<ffglex::GLProgram>("program", [](GLuint) {}, glIsProgram);
}

TEST_F(FFGLObjectGLTest, AShaderIsOwnedByName) {
  GLuint name = 0;
  {
    // The owner takes a shader name created outside it and deletes that name when it goes out of
    // scope.
    ffglex::GLShaderObject shader(glCreateShader(GL_FRAGMENT_SHADER));
    ASSERT_TRUE(shader);
    name = shader.Name();
    EXPECT_TRUE(glIsShader(name));
  }
  EXPECT_FALSE(glIsShader(name));
}

TEST_F(FFGLObjectGLTest, ReleaseForgetsTheNameWithoutDeletingIt) {
  ffglex::GLTexture texture = ffglex::GLTexture::Make();
  glBindTexture(GL_TEXTURE_2D, texture.Name());
  glBindTexture(GL_TEXTURE_2D, 0);
  const GLuint name = texture.Name();
  // Release returns the name and empties the owner but keeps the texture alive, so the test
  // deletes it itself.
  EXPECT_EQ(texture.Release(), name);
  EXPECT_FALSE(texture);
  EXPECT_TRUE(glIsTexture(name));
  glDeleteTextures(1, &name);
}

TEST_F(FFGLObjectGLTest, AMovedRenderTargetKeepsItsObjectsAndSizeAndTheSourceIsEmpty) {
  gpu::RenderTarget target;
  ASSERT_TRUE(target.Create(12, 7, GL_RGBA16F));
  const GLuint framebuffer = target.Framebuffer(), texture = target.Texture();
  // The source reports no objects and zero width; the new target keeps the names, the size and the
  // format.
  gpu::RenderTarget moved = std::move(target);
  EXPECT_FALSE(target.Exists());
  EXPECT_EQ(target.Texture(), 0u);
  EXPECT_EQ(target.Width(), 0u);
  EXPECT_EQ(moved.Framebuffer(), framebuffer);
  EXPECT_EQ(moved.Texture(), texture);
  EXPECT_EQ(moved.Width(), 12u);
  EXPECT_EQ(moved.Height(), 7u);
  EXPECT_EQ(moved.Format(), GLenum(GL_RGBA16F));
  {
    gpu::RenderTarget last = std::move(moved);
  }
  EXPECT_FALSE(glIsFramebuffer(framebuffer));
  EXPECT_FALSE(glIsTexture(texture));
}

TEST_F(FFGLObjectGLTest, AShaderDroppedWithoutFreeingReleasesItsSharedProgram) {
  const char* vs = "#version 410 core\nvoid main() { gl_Position = vec4(0.0); }\n";
  const char* fs = "#version 410 core\nout vec4 c;\nvoid main() { c = vec4(0.25); }\n";
  GLuint program = 0;
  {
    ffglex::FFGLShader first;
    ASSERT_TRUE(first.Compile(vs, fs));
    program = first.GetGLID();
    // After the move only second refers to the program, so its count is 1, and leaving the block
    // deletes the program without any explicit free.
    ffglex::FFGLShader second = std::move(first);
    EXPECT_FALSE(first.IsReady());
    EXPECT_EQ(second.GetGLID(), program);
    EXPECT_EQ(second.SharedReferenceCount(), 1);
  }
  EXPECT_FALSE(glIsProgram(program));
}

}  // namespace
}  // namespace vyr::test
