// The kit's fragment text: header, effect inputs and parameter uniforms in front of the
// plugin's code, exactly; and the effect's vertex shader.
#include <gtest/gtest.h>

#include <string>

#include "kit/ffglqs/FFGLEffect.h"

namespace {

// Minimal effect with one option parameter, one range parameter and a two-line fragment body, so
// the generated fragment text can be compared as a whole string.
class TwoParamEffect : public ffglqs::Effect {
 public:
  TwoParamEffect() {
    AddParam(std::make_shared<ffglqs::ParamOption>("Palette", std::vector<std::string>{"A", "B"}, 0));
    AddParam(std::make_shared<ffglqs::ParamRange>("Volume_3D", 0.0f, 1.0f, 0.0f));
    SetFragmentShader("#define FX_X 1\nvoid main() {}\n");
  }
};

// BuildFragmentSource emits the version line, the colour output and the host uniforms first, then
// the varying and the input sampler, then one float uniform per parameter in the order AddParam
// saw them. The option parameter becomes a float as well, and the plugin's code follows unchanged.
TEST(KitProgramSource, HeaderInputsAndUniformsPrecedeTheCode) {
  TwoParamEffect effect;
  EXPECT_EQ(effect.BuildFragmentSource(effect.GetFragmentShader()),
            "#version 410 core\n"
            "out vec4 fragColor;\n"
            "uniform vec2 resolution;\n"
            "uniform float time;\n"
            "uniform float deltaTime;\n"
            "uniform int frame;\n"
            "uniform float bpm;\n"
            "uniform float phase;\n"
            "in vec2 i_uv;\n"
            "uniform sampler2D inputTexture;\n"
            "uniform float Palette;\n"
            "uniform float Volume_3D;\n"
            "#define FX_X 1\nvoid main() {}\n");
}

TEST(KitProgramSource, EffectVertexShaderScalesTheQuadByMaxUV) {
  TwoParamEffect effect;
  const std::string vertex = effect.GetVertexShaderCode();
  // rfind starting at position 0 can only match at the start, so this is a prefix check.
  EXPECT_EQ(vertex.rfind("#version 410 core\n", 0), 0u);
  for (const char* line : {"uniform vec2 maxUV;", "layout(location = 0) in vec4 vPosition;",
                           "layout(location = 1) in vec2 vUV;", "out vec2 i_uv;", "gl_Position = vPosition;",
                           "i_uv = vUV * maxUV;"}) {
    EXPECT_NE(vertex.find(line), std::string::npos) << line;
  }
}

TEST(KitProgramSource, MaxUVIsTheUsedFractionOfTheHostTexture) {
  float u = 0, v = 0;
  // 640/1024 gives 0.625 and 360/512 gives 0.703125; a zero in the third field makes it return
  // false.
  ASSERT_TRUE(ffglqs::GetMaxUV({640, 360, 1024, 512, 7}, &u, &v));
  EXPECT_EQ(u, 0.625f);
  EXPECT_EQ(v, 0.703125f);
  EXPECT_FALSE(ffglqs::GetMaxUV({640, 360, 0, 512, 7}, &u, &v));
}

}  // namespace
