#pragma once
// The quick-start effect: exactly one input texture, which its fragment code reads as
// `inputTexture` at `i_uv` (the vertex shader scales the quad's 0..1 coordinates by `maxUV`,
// the used part of the host's texture).
#include "kit/ffglqs/FFGLPlugin.h"

namespace ffglqs {

// The used fraction of a host texture (Width / HardwareWidth, Height / HardwareHeight).
// False for a texture without allocated size.
bool GetMaxUV(const FFGLTextureStruct& texture, float* maxU, float* maxV);

// The host's first input texture; null when the host gave none (count 0 or a null entry).
const FFGLTextureStruct* FirstInput(const ProcessOpenGLStruct& frame);

class Effect : public Plugin {
 public:
  ~Effect() override = default;
  const char* GetVertexShaderCode() const override;

 protected:
  Effect();

  // Draws the screen quad with the main program (bound by the kit), the input on unit 0.
  // Fails without an input texture.
  FFResult Render(const ProcessOpenGLStruct& frame) override;
  const char* GetInputDeclarations() const override;
};

}  // namespace ffglqs
