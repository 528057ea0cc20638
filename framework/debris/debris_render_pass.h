#pragma once
// Draws the debris pieces over the effect frame into the caller's framebuffer: the final
// picture of a frame with debris, also upscaling the effect frame to the output size.
// Its cost follows the area the pieces cover: a table pass works out once what each piece's
// drawing needs; each piece then draws only over its own reach (and its contact shadow over
// its own box), with a program built for the material's shape, into float layer targets
// emptied over those areas first and blended in index order; the effect frame is blitted,
// and only those areas compose the layers around it. Gas, whose puffs pile up many deep,
// empties and composes the whole output once instead; so does a multisampled output, which
// cannot take a blit.
#include <GL/glew.h>

#include "framework/debris/debris_material.h"
#include "framework/debris/debris_shape.h"
#include "framework/gpu/render_target.h"
#include "kit/ffglex/FFGLObject.h"
#include "kit/ffglex/FFGLScreenQuad.h"
#include "kit/ffglex/FFGLShader.h"

namespace vyr::debris {

struct DebrisRenderInputs {
  const gpu::RenderTarget* effectFrame = nullptr;  // the main pass's picture (RGBA8, premultiplied), any size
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
  DebrisRenderPass(DebrisRenderPass&&) = default;
  DebrisRenderPass& operator=(DebrisRenderPass&&) = default;

  // Compiles its programs through the program sharing table; on failure holds none.
  bool Init();
  bool IsReady() const;
  // Releases programs, its own targets and its vertex array: back to a new pass.
  void Clean();
  // Draws the composed picture (effect + pieces) into the framebuffer bound on entry at
  // `viewport` (x, y, w, h); leaves GL state as found. False, drawing nothing, when not
  // ready, without a material, or when a target cannot be made.
  bool Run(const ffglex::FFGLScreenQuad& quad, const DebrisRenderInputs& inputs, const GLint viewport[4]);

 private:
  // Uniform locations of one program, looked up once; -1 where the program has none.
  struct Uniforms {
    GLint lastDt = -1, aspect = -1, ptime = -1;
    GLint mLife = -1, mStretch = -1, mExpand = -1, mTwinkle = -1, mAdditive = -1, mQuant = -1, mFlutA = -1,
          mFlutW = -1, mShape = -1;
    GLint viewSize = -1, viewOrigin = -1, quadKind = -1, layer = -1;
    void Find(ffglex::FFGLShader& program);
    // Needs the program current.
    void Send(const DebrisRenderInputs& inputs, const GLint viewport[4]) const;
  };

  // The layer targets `shape` draws into, at the size of a w x h output: made at their first
  // use, all remade on a size change.
  // `whole`: all four, for the whole output's composition.
  bool EnsureLayers(int width, int height, int shape, bool whole);
  void DestroyLayers();
  // Empties the layers over the pieces' and shadows' areas, then draws the shadows and the
  // pieces into them.
  // `whole` empties the whole of all four layers instead of the areas.
  void DrawLayers(const DebrisRenderInputs& inputs, const GLint viewport[4], int shape, bool whole);
  // One instanced draw of the pieces' areas (quadKind 0, of `layer`: 1 front, 0 behind, -1
  // both) or of their shadows' boxes (1), with the current program and its `uniforms`.
  static void DrawAreas(const Uniforms& uniforms, GLint quadKind, GLint layer);

  ffglex::FFGLShader table_;
  ffglex::FFGLShader clear_;
  ffglex::FFGLShader shadow_;
  ffglex::FFGLShader draw_[kShapeCount];
  ffglex::FFGLShader compose_[kCompositionCount];
  ffglex::FFGLShader composeOutput_;  // both layers over the whole output (shapes that pile up)
  Uniforms tableUniforms_;
  Uniforms clearUniforms_;
  Uniforms shadowUniforms_;
  Uniforms drawUniforms_[kShapeCount];
  Uniforms composeUniforms_[kCompositionCount];
  Uniforms composeOutputUniforms_;
  ffglex::GLVertexArray vertexArray_;  // empty: the areas come from vertex and instance ids
  gpu::RenderTarget pieceTable_;
  // GL_RGBA16F at the output's size: pieces in front, pieces behind, the glow in front with
  // the floor shadow in alpha, the glow behind; one framebuffer draws into those made.
  gpu::RenderTarget layers_[4];
  ffglex::GLFramebuffer layersFramebuffer_;
  int layersFor_[2] = {0, 0};  // output size the layers were made for
  // Whether the host's draw framebuffer is multisampled, looked at when the output size or the
  // framebuffer the host draws into changes.
  bool outputMultisampled_ = false;
  GLint multisampleCheckedFor_[3] = {0, 0, -1};  // width, height, draw framebuffer name
};

}  // namespace vyr::debris
