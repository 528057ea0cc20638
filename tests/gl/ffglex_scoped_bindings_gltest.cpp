/*
 * Checks that the ffglex scoped binding guards put GL binding state back when they end: the
 * framebuffer draw and read bindings, the current program, the vertex array, the active texture
 * unit and the 2D texture on a unit. Each test sets known bindings, opens guards inside a block,
 * and reads the state back with glGetIntegerv after the block. A guard restores either what GL
 * held when it was made or the previous values it was given. EndScope ends a guard early, and its
 * destructor must then leave the state alone.
 */
#include <GL/glew.h>
#include <gtest/gtest.h>

#include "framework/gpu/render_target.h"
#include "kit/ffglex/FFGLScopedBindings.h"
#include "kit/ffglex/FFGLShader.h"
#include "tests/support/gl_test.h"

namespace vyr::test {
namespace {

GLint Get(GLenum name) {
  // Starts at -1 so that a query which writes nothing cannot pass for binding 0.
  GLint value = -1;
  glGetIntegerv(name, &value);
  return value;
}

class ScopedBindingsGLTest : public GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    // Three targets give three distinct framebuffer and texture names, so a guard that restores
    // the wrong one is caught.
    for (gpu::RenderTarget* t : {&a_, &b_, &c_}) ASSERT_TRUE(t->Create(4, 4, GL_RGBA8));
  }
  void TearDown() override {
    for (gpu::RenderTarget* t : {&a_, &b_, &c_}) t->Destroy();
    GLTest::TearDown();
  }
  gpu::RenderTarget a_, b_, c_;
};

TEST_F(ScopedBindingsGLTest, FramebufferRestoresDistinctDrawAndReadBindings) {
  // Draw and read are bound to different framebuffers, so a guard that saved one binding and
  // restored it to both would fail below.
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, a_.Framebuffer());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, b_.Framebuffer());
  {
    ffglex::ScopedFBOBinding binding(c_.Framebuffer());
    EXPECT_EQ(Get(GL_DRAW_FRAMEBUFFER_BINDING), GLint(c_.Framebuffer()));
    EXPECT_EQ(Get(GL_READ_FRAMEBUFFER_BINDING), GLint(c_.Framebuffer()));
  }
  EXPECT_EQ(Get(GL_DRAW_FRAMEBUFFER_BINDING), GLint(a_.Framebuffer()));
  EXPECT_EQ(Get(GL_READ_FRAMEBUFFER_BINDING), GLint(b_.Framebuffer()));
  {
    ffglex::ScopedFBOBinding binding(c_.Framebuffer());
    binding.EndScope();
    EXPECT_EQ(Get(GL_DRAW_FRAMEBUFFER_BINDING), GLint(a_.Framebuffer()));
    // If the destructor restored a second time, this 0 would be replaced by a_ again.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }
  EXPECT_EQ(Get(GL_DRAW_FRAMEBUFFER_BINDING), 0) << "an ended scope must not restore twice";
  EXPECT_NO_GL_ERROR("framebuffer scopes");
}

TEST_F(ScopedBindingsGLTest, ProgramUnitTextureAndVertexArrayReturnToDefaults) {
  ffglex::FFGLShader shader;
  ASSERT_TRUE(shader.Compile("#version 410 core\nvoid main() { gl_Position = vec4(0.0); }\n",
                             "#version 410 core\nout vec4 fragColor;\nvoid main() { fragColor = vec4(1.0); }\n"));
  GLuint vao = 0;
  glGenVertexArrays(1, &vao);
  {
    // Nothing was bound before, so each guard must restore 0 or unit 0. Guards end in reverse
    // order, so the texture guard is undone while unit 3 is still active, and only then does the
    // unit guard select unit 0.
    ffglex::ScopedShaderBinding program(shader.GetGLID());
    ffglex::ScopedVAOBinding vertexArray(vao);
    ffglex::ScopedSamplerActivation unit(3);
    ffglex::Scoped2DTextureBinding texture(a_.Texture());
    EXPECT_EQ(Get(GL_CURRENT_PROGRAM), GLint(shader.GetGLID()));
    EXPECT_EQ(Get(GL_VERTEX_ARRAY_BINDING), GLint(vao));
    EXPECT_EQ(Get(GL_ACTIVE_TEXTURE), GL_TEXTURE3);
    EXPECT_EQ(Get(GL_TEXTURE_BINDING_2D), GLint(a_.Texture()));
  }
  EXPECT_EQ(Get(GL_CURRENT_PROGRAM), 0);
  EXPECT_EQ(Get(GL_VERTEX_ARRAY_BINDING), 0);
  EXPECT_EQ(Get(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
  // Texture bindings are per unit, so unit 3 must be selected to see that it was cleared.
  glActiveTexture(GL_TEXTURE3);
  EXPECT_EQ(Get(GL_TEXTURE_BINDING_2D), 0);
  glActiveTexture(GL_TEXTURE0);
  glDeleteVertexArrays(1, &vao);
  shader.FreeGLResources();
  EXPECT_NO_GL_ERROR("scopes");
}

TEST_F(ScopedBindingsGLTest, ProgramUnitTextureAndVertexArrayRestoreWhatWasBound) {
  ffglex::FFGLShader outer, inner;
  const char* vertex = "#version 410 core\nvoid main() { gl_Position = vec4(0.0); }\n";
  ASSERT_TRUE(outer.Compile(vertex, "#version 410 core\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n"));
  ASSERT_TRUE(inner.Compile(vertex, "#version 410 core\nout vec4 c;\nvoid main() { c = vec4(0.5); }\n"));
  GLuint vaos[2] = {};
  glGenVertexArrays(2, vaos);
  glUseProgram(outer.GetGLID());
  glBindVertexArray(vaos[0]);
  glActiveTexture(GL_TEXTURE3);
  glBindTexture(GL_TEXTURE_2D, b_.Texture());
  // Unit 5 stays selected while b_ sits on unit 3, so the restored texture and the restored active
  // unit are checked separately.
  glActiveTexture(GL_TEXTURE5);
  {
    ffglex::ScopedShaderBinding program(inner.GetGLID());
    ffglex::ScopedVAOBinding vertexArray(vaos[1]);
    ffglex::ScopedSamplerActivation unit(3);
    ffglex::Scoped2DTextureBinding texture(a_.Texture());
  }
  EXPECT_EQ(Get(GL_CURRENT_PROGRAM), GLint(outer.GetGLID()));
  EXPECT_EQ(Get(GL_VERTEX_ARRAY_BINDING), GLint(vaos[0]));
  EXPECT_EQ(Get(GL_ACTIVE_TEXTURE), GL_TEXTURE5);
  glActiveTexture(GL_TEXTURE3);
  EXPECT_EQ(Get(GL_TEXTURE_BINDING_2D), GLint(b_.Texture()));
  // Put the context back to default bindings before deleting the objects this test made.
  glBindTexture(GL_TEXTURE_2D, 0);
  glActiveTexture(GL_TEXTURE0);
  glUseProgram(0);
  glBindVertexArray(0);
  glDeleteVertexArrays(2, vaos);
  outer.FreeGLResources();
  inner.FreeGLResources();
  EXPECT_NO_GL_ERROR("nested scopes");
}

TEST_F(ScopedBindingsGLTest, TextureIsUnboundOnItsOwnUnitWhenAnotherIsSelected) {
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, b_.Texture());
  {
    ffglex::ScopedSamplerActivation unit(2);
    ffglex::Scoped2DTextureBinding texture(a_.Texture());
    // Unit 0 is selected by hand, so EndScope must unbind on unit 2, its own unit, without
    // changing the selection.
    glActiveTexture(GL_TEXTURE0);
    texture.EndScope();
    EXPECT_EQ(Get(GL_ACTIVE_TEXTURE), GL_TEXTURE0) << "the selected unit is kept";
    EXPECT_EQ(Get(GL_TEXTURE_BINDING_2D), GLint(b_.Texture())) << "unit 0 is not the texture's unit";
  }
  // Unit 2 held nothing before the guard, so it must hold 0 now.
  glActiveTexture(GL_TEXTURE2);
  EXPECT_EQ(Get(GL_TEXTURE_BINDING_2D), 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, 0);
  EXPECT_NO_GL_ERROR("texture scopes");
}

TEST_F(ScopedBindingsGLTest, GivenPreviousBindingsAreRestoredWithoutAskingGL) {
  // GL holds other values than the ones given: the scopes must put back the given ones.
  ffglex::FFGLShader given, held;
  const char* vertex = "#version 410 core\nvoid main() { gl_Position = vec4(0.0); }\n";
  ASSERT_TRUE(given.Compile(vertex, "#version 410 core\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n"));
  ASSERT_TRUE(held.Compile(vertex, "#version 410 core\nout vec4 c;\nvoid main() { c = vec4(0.5); }\n"));
  GLuint vaos[2] = {};
  glGenVertexArrays(2, vaos);
  glUseProgram(held.GetGLID());
  glBindVertexArray(vaos[0]);
  glActiveTexture(GL_TEXTURE5);
  {
    // The pair names the draw and read framebuffers to restore, a_ and b_, instead of whatever GL
    // holds.
    ffglex::ScopedFBOBinding framebuffer(c_.Framebuffer(), {a_.Framebuffer(), b_.Framebuffer()});
    // The first argument is bound and the second is restored; given and vaos[1] differ from held
    // and vaos[0], which GL has current.
    ffglex::ScopedShaderBinding program(0, given.GetGLID());
    ffglex::ScopedVAOBinding vertexArray(0, vaos[1]);
    // Unit 3 is selected, and unit 1 is restored afterwards although unit 5 was active; the
    // texture guard binds a_ and leaves b_ on unit 3.
    ffglex::ScopedSamplerActivation unit(3, 1);
    ffglex::Scoped2DTextureBinding texture(a_.Texture(), b_.Texture());
    EXPECT_EQ(Get(GL_DRAW_FRAMEBUFFER_BINDING), GLint(c_.Framebuffer()));
    EXPECT_EQ(Get(GL_ACTIVE_TEXTURE), GL_TEXTURE3);
    EXPECT_EQ(Get(GL_TEXTURE_BINDING_2D), GLint(a_.Texture()));
  }
  EXPECT_EQ(Get(GL_DRAW_FRAMEBUFFER_BINDING), GLint(a_.Framebuffer()));
  EXPECT_EQ(Get(GL_READ_FRAMEBUFFER_BINDING), GLint(b_.Framebuffer()));
  EXPECT_EQ(Get(GL_CURRENT_PROGRAM), GLint(given.GetGLID()));
  EXPECT_EQ(Get(GL_VERTEX_ARRAY_BINDING), GLint(vaos[1]));
  EXPECT_EQ(Get(GL_ACTIVE_TEXTURE), GL_TEXTURE1);
  glActiveTexture(GL_TEXTURE3);
  EXPECT_EQ(Get(GL_TEXTURE_BINDING_2D), GLint(b_.Texture())) << "restored on the unit it was bound on";
  glBindTexture(GL_TEXTURE_2D, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glUseProgram(0);
  glBindVertexArray(0);
  glDeleteVertexArrays(2, vaos);
  given.FreeGLResources();
  held.FreeGLResources();
  EXPECT_NO_GL_ERROR("scopes with given previous bindings");
}

}  // namespace
}  // namespace vyr::test
