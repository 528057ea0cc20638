#pragma once
// Draws the debris pieces over the effect frame into the caller's framebuffer: the final
// picture of a frame with debris, also upscaling the effect frame to the output size.
// Its cost follows the pieces that can touch a pixel: a bin pass marks, per screen tile,
// the pieces whose reach overlaps it, and the draw walks only those.
#include <GL/glew.h>

#include "framework/debris/debris_material.h"
#include "kit/ffglex/FFGLScreenQuad.h"
#include "kit/ffglex/FFGLShader.h"

namespace vyr::debris {

struct DebrisRenderInputs {
  GLuint effectFrame = 0;           // the main pass's picture (RGBA8, premultiplied), any size
  GLuint atlas = 0;                 // the atlas copy just written (384x256)
  GLuint state[4] = {};             // the new S0..S3 (96x1 RGBA32F)
  float lastDt = 1.0f / 60.0f;      // this frame's step
  float aspect = 1.7778f;           // effect frame width / height
  float ptime = 0.0f;               // debris clock
  const DebrisMaterial* material = nullptr;
};

class DebrisRenderPass {
 public:
  DebrisRenderPass() = default;
  DebrisRenderPass(const DebrisRenderPass&) = delete;
  DebrisRenderPass& operator=(const DebrisRenderPass&) = delete;

  // Compiles its programs through the program sharing table.
  bool Init();
  bool IsReady() const;
  // Releases programs and its own targets.
  void Clean();
  // Draws the composed picture (effect + pieces) into the framebuffer bound on entry at
  // `viewport` (x, y, w, h); leaves GL state as found.
  void Run(const ffglex::FFGLScreenQuad& quad, const DebrisRenderInputs& inputs, const GLint viewport[4]);

 private:
  ffglex::FFGLShader render_;
};

}  // namespace vyr::debris
