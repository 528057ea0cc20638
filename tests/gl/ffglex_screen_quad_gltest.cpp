/*
 * Draws a screen-covering quad through an FFGLShader that writes its interpolated uv as colour
 * into an 8x6 float render target, then reads every texel back and checks it. The quad's
 * Initialise must leave no array buffer and no vertex array bound, and Draw must leave the vertex
 * array binding at zero as well. The FBO and shader bindings sit in an inner scope, so they end
 * before the readback and the release of the quad, shader and target.
 */
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>

#include "framework/gpu/render_target.h"
#include "kit/ffglex/FFGLScopedBindings.h"
#include "kit/ffglex/FFGLScreenQuad.h"
#include "kit/ffglex/FFGLShader.h"
#include "tests/gl/gpu_test_support.h"
#include "tests/support/gl_test.h"

namespace vyr::test {
namespace {

class FFGLScreenQuadGLTest : public GLTest {};

TEST_F(FFGLScreenQuadGLTest, CoversEveryTexelWithBottomLeftOrigin) {
  const char* vs = R"(#version 410 core
layout(location = 0) in vec4 vPosition;
layout(location = 1) in vec2 vUV;
out vec2 uv;
void main() { gl_Position = vPosition; uv = vUV; }
)";
  const char* fs = R"(#version 410 core
in vec2 uv;
out vec4 fragColor;
void main() { fragColor = vec4(uv, 0.5, 1.0); }
)";
  ffglex::FFGLShader shader;
  ASSERT_TRUE(shader.Compile(vs, fs));
  ffglex::FFGLScreenQuad quad;
  ASSERT_TRUE(quad.Initialise());
  GLint arrayBuffer = -1, vertexArray = -1;
  glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
  glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertexArray);
  EXPECT_EQ(arrayBuffer, 0);
  EXPECT_EQ(vertexArray, 0);

  // With w = 8 the texel at x = 0 has its centre at 0.5 / 8 = 0.0625 and x = 7 at 7.5 / 8 =
  // 0.9375. The test expects row 0 of the readback to carry the smallest v, which is the
  // bottom-left origin the test name states.
  const int w = 8, h = 6;
  gpu::RenderTarget target;
  ASSERT_TRUE(target.Create(w, h, GL_RGBA32F));
  {
    ffglex::ScopedFBOBinding fbo(target.Framebuffer());
    glViewport(0, 0, w, h);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    ffglex::ScopedShaderBinding program(shader.GetGLID());
    quad.Draw();
  }
  glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertexArray);
  EXPECT_EQ(vertexArray, 0);
  std::vector<float> texels = ReadTarget(target);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const float* t = &texels[size_t(y * w + x) * 4];
      // uv is interpolated at texel centres; llvmpipe's interpolation is exact to float rounding.
      EXPECT_NEAR(t[0], (x + 0.5f) / w, 1e-5f) << x << "," << y;
      EXPECT_NEAR(t[1], (y + 0.5f) / h, 1e-5f) << x << "," << y;
      // Alpha is cleared to 0 and the shader writes 1, so an alpha of exactly 1 marks a texel the
      // quad reached.
      EXPECT_EQ(t[3], 1.0f) << "texel not covered at " << x << "," << y;
    }
  }
  target.Destroy();
  quad.Release();
  EXPECT_FALSE(quad.IsReady());
  shader.FreeGLResources();
  EXPECT_NO_GL_ERROR("quad draw");
}

}  // namespace
}  // namespace vyr::test
