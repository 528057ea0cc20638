/*
 * Gives Effect its one-input setup: a vertex shader that scales the quad's texture coordinates by
 * maxUV, input declarations for fragment code, and a Render that binds the first input on unit 0
 * and draws the screen quad. maxUV maps the quad's 0 to 1 coordinates onto the used part of a
 * texture whose allocated size may be larger.
 */
#include "kit/ffglqs/FFGLEffect.h"

#include "kit/ffglex/FFGLScopedBindings.h"

namespace ffglqs {

namespace {

constexpr char kEffectInputs[] =
    "in vec2 i_uv;\n"
    "uniform sampler2D inputTexture;\n";

constexpr char kEffectVertexShader[] =
    "#version 410 core\n"
    "uniform vec2 maxUV;\n"
    "layout(location = 0) in vec4 vPosition;\n"
    "layout(location = 1) in vec2 vUV;\n"
    "out vec2 i_uv;\n"
    "void main() {\n"
    "  gl_Position = vPosition;\n"
    "  i_uv = vUV * maxUV;\n"
    "}\n";

}  // namespace

bool GetMaxUV(const FFGLTextureStruct& texture, float* maxU, float* maxV) {
  // For example, a 640x360 image in a 1024x512 texture gives maxU 0.625 and maxV 0.703125; a zero
  // hardware size fails instead of dividing by zero.
  if (texture.HardwareWidth == 0 || texture.HardwareHeight == 0) return false;
  *maxU = float(texture.Width) / float(texture.HardwareWidth);
  *maxV = float(texture.Height) / float(texture.HardwareHeight);
  return true;
}

const FFGLTextureStruct* FirstInput(const ProcessOpenGLStruct& frame) {
  if (frame.numInputTextures < 1 || !frame.inputTextures) return nullptr;
  return frame.inputTextures[0];
}

Effect::Effect() {
  SetMinInputs(1);
  SetMaxInputs(1);
}

const char* Effect::GetVertexShaderCode() const { return kEffectVertexShader; }

const char* Effect::GetInputDeclarations() const { return kEffectInputs; }

FFResult Effect::Render(const ProcessOpenGLStruct& frame) {
  const FFGLTextureStruct* first = FirstInput(frame);
  if (!first) return FF_FAIL;
  const FFGLTextureStruct& input = *first;
  float maxU = 0.0f, maxV = 0.0f;
  if (!GetMaxUV(input, &maxU, &maxV)) return FF_FAIL;

  ffglex::FFGLShader& shader = GetShader();
  // The state contract: unit 0 selected, no texture bound.
  ffglex::ScopedSamplerActivation unit(0, 0);
  ffglex::Scoped2DTextureBinding texture(input.Handle, 0);
  // The sampler reads unit 0, the unit selected above.
  shader.Set("inputTexture", 0);
  shader.Set("maxUV", maxU, maxV);
  GetScreenQuad().Draw();
  return FF_SUCCESS;
}

}  // namespace ffglqs
