#pragma once
// Fixture of the debris render tests: a scene (effect frame, atlas, pieces), a float output
// target, the production pass and its test reference.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <vector>

#include "framework/debris/debris_material.h"
#include "framework/debris/debris_render_pass.h"
#include "kit/ffglex/FFGLScopedBindings.h"
#include "tests/gl/gpu_test_support.h"
#include "tests/support/debris_scene.h"
#include "tests/support/gl_test.h"

namespace vyr::test {

class DebrisRenderGLTest : public GLTest {
 protected:
  DebrisRenderGLTest(int effectWidth, int effectHeight, int targetWidth, int targetHeight, unsigned seed)
      : effectWidth_(effectWidth),
        effectHeight_(effectHeight),
        targetWidth_(targetWidth),
        targetHeight_(targetHeight),
        random_(seed) {}

  void SetUp() override {
    GLTest::SetUp();
    ASSERT_TRUE(quad_.Initialise());
    ASSERT_TRUE(scene_.Create(effectWidth_, effectHeight_, random_));
    ASSERT_TRUE(output_.Create(uint32_t(targetWidth_), uint32_t(targetHeight_), GL_RGBA32F));
    ASSERT_TRUE(pass_.Init());
    ASSERT_TRUE(reference_.Init());
  }
  void TearDown() override {
    pass_.Clean();
    reference_.Clean();
    output_.Destroy();
    scene_.Destroy();
    quad_.Release();
    GLTest::TearDown();
  }

  // The whole target after the production pass (or the reference) drew the scene with
  // `material` at `viewport` into it, cleared to `clear` first.
  std::vector<float> Render(const debris::DebrisMaterial& material, float ptime, float lastDt, bool reference,
                            const GLint viewport[4], const std::array<float, 4>& clear = {}) {
    ffglex::ScopedFBOBinding target(output_.Framebuffer());
    glClearColor(clear[0], clear[1], clear[2], clear[3]);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(0, 0, 0, 0);
    const debris::DebrisRenderInputs inputs = scene_.Inputs(material, ptime, lastDt);
    if (reference) {
      reference_.Run(quad_, inputs, viewport);
    } else {
      EXPECT_TRUE(pass_.Run(quad_, inputs, viewport));
    }
    EXPECT_NO_GL_ERROR("debris render");
    return ReadTarget(output_);
  }

  const int effectWidth_, effectHeight_, targetWidth_, targetHeight_;
  std::mt19937 random_;
  ffglex::FFGLScreenQuad quad_;
  DebrisScene scene_;
  gpu::RenderTarget output_;
  debris::DebrisRenderPass pass_;
  DebrisRenderReference reference_;
};

}  // namespace vyr::test
