/*
 * Draws the debris over the host output in three stages. First the piece table (96 columns, 10
 * rows) is drawn from the four state textures and the atlas. Next the pieces are drawn into up to
 * four RGBA16F layers on a private framebuffer: the layers are cleared, shadows go into the front
 * glow's alpha, and the shape's program draws the back pieces and then the front pieces. Last the
 * layers are composed into the host framebuffer, either over the whole viewport or over the
 * pieces' areas only. Init must succeed before Run does anything. The layer size and the
 * multisample check are cached across frames.
 */
#include "framework/debris/debris_render_pass.h"

#include <initializer_list>
#include <string>

#include "framework/debris/debris_programs.h"
#include "framework/gpu/frame_state_guard.h"
#include "framework/gpu/gl_limits.h"
#include "framework/gpu/pass_scope.h"
#include "kit/ffglex/FFGLScopedBindings.h"

namespace vyr::debris {

namespace {

// Texture units in sampler order; each program's samplers are set to them once at Init.
constexpr const char* kTableSamplers[] = {"s0Tex", "s1Tex", "s2Tex", "s3Tex", "atlasTex"};
// Shared by the clear, shadow and draw programs. DrawLayers binds the table, the effect frame and
// the atlas in this same order.
constexpr const char* kDrawSamplers[] = {"tableTex", "fxTex", "atlasTex"};
// The last four names must follow the order of layers_ (front, back, glow front, glow back),
// because Run binds layers_[0..3] on units 2 to 5.
constexpr const char* kComposeSamplers[] = {"tableTex", "fxTex", "frontTex", "backTex", "glowFrontTex", "glowBackTex"};
// The layer targets' attachments, in the order of the layers_ member.
constexpr GLenum kFront = GL_COLOR_ATTACHMENT0, kBack = GL_COLOR_ATTACHMENT1, kGlowFront = GL_COLOR_ATTACHMENT2,
                 kGlowBack = GL_COLOR_ATTACHMENT3;
// Checked at compile time against the GL 4.1 minimum limits, so no driver query is needed.
static_assert(4 <= gpu::GL41Minimums().drawBuffers && 4 <= gpu::GL41Minimums().colorAttachments,
              "the layers draw into four targets at once on any GL 4.1 driver");

// The piece table: a column per piece, a row per group of values (kTableRows in
// debris_piece_table.glsl).
constexpr uint32_t kPieces = 96;
// The piece table texture is created with these dimensions and must match the GLSL table layout.
constexpr uint32_t kTableRows = 10;

// glUniform1i acts on the bound program, so the program is bound for the duration of the loop.
// Sampler i gets texture unit i.
template <size_t N>
void SetSamplerUnits(ffglex::FFGLShader& program, const char* const (&samplers)[N]) {
  ffglex::ScopedShaderBinding binding(program.GetGLID());
  for (size_t unit = 0; unit < N; ++unit) glUniform1i(program.FindUniform(samplers[unit]), GLint(unit));
}

// Binds `textures` on units 0, 1, ... of `scope`, in sampler order.
void BindUnits(gpu::PassScope& scope, std::initializer_list<GLuint> textures) {
  unsigned unit = 0;
  for (GLuint texture : textures) scope.BindTexture(unit++, texture);
}

// The effect frame over the output's viewport in the draw framebuffer: a copy where the sizes
// match, filtered where the effect frame is smaller (render scaling).
void BlitEffectFrame(const gpu::RenderTarget& effectFrame, const GLint viewport[4]) {
  // The read binding is saved and restored, so the blit targets whatever draw framebuffer is bound
  // (the host's inside the output scope).
  const GLuint read = gpu::FramebuffersToRestore().read;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, effectFrame.Framebuffer());
  const GLint width = GLint(effectFrame.Width()), height = GLint(effectFrame.Height());
  // For example, a 960x540 effect frame into a 1920x1080 viewport is scaled with linear filtering,
  // while equal sizes copy pixel for pixel.
  const bool sameSize = width == viewport[2] && height == viewport[3];
  glBlitFramebuffer(0, 0, width, height, viewport[0], viewport[1], viewport[0] + viewport[2], viewport[1] + viewport[3],
                    GL_COLOR_BUFFER_BIT, sameSize ? GL_NEAREST : GL_LINEAR);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, read);
}

// A blit into a multisampled framebuffer is an error.
bool DrawFramebufferMultisampled() {
  // Queries the draw framebuffer bound when Run makes the check, which is the host's.
  GLint samples = 0;
  glGetIntegerv(GL_SAMPLES, &samples);
  return samples > 0;
}

}  // namespace

// Locations are looked up once at Init, so Send does no name lookups per frame.
void DebrisRenderPass::Uniforms::Find(ffglex::FFGLShader& program) {
  lastDt = program.FindUniform("lastDt");
  aspect = program.FindUniform("aspect");
  ptime = program.FindUniform("ptime");
  mLife = program.FindUniform("mLife");
  mStretch = program.FindUniform("mStretch");
  mExpand = program.FindUniform("mExpand");
  mTwinkle = program.FindUniform("mTwinkle");
  mAdditive = program.FindUniform("mAdditive");
  mQuant = program.FindUniform("mQuant");
  mFlutA = program.FindUniform("mFlutA");
  mFlutW = program.FindUniform("mFlutW");
  mShape = program.FindUniform("mShape");
  viewSize = program.FindUniform("viewSize");
  viewOrigin = program.FindUniform("viewOrigin");
  quadKind = program.FindUniform("quadKind");
  layer = program.FindUniform("layer");
}

// Uniform calls apply to the bound program, so each call site binds the program first. quadKind
// and layer are left to DrawAreas, which changes them between draws.
void DebrisRenderPass::Uniforms::Send(const DebrisRenderInputs& inputs, const GLint viewport[4]) const {
  const DebrisMaterial& m = *inputs.material;
  glUniform1f(lastDt, inputs.lastDt);
  glUniform1f(aspect, inputs.aspect);
  glUniform1f(ptime, inputs.ptime);
  glUniform1f(mLife, m.mLife);
  glUniform1f(mStretch, m.mStretch);
  glUniform1f(mExpand, m.mExpand);
  glUniform1f(mTwinkle, m.mTwinkle);
  glUniform1f(mAdditive, m.mAdditive);
  glUniform1f(mQuant, m.mQuant);
  glUniform1f(mFlutA, m.mFlutA);
  glUniform1f(mFlutW, m.mFlutW);
  glUniform1i(mShape, m.mShape);
  glUniform2f(viewSize, float(viewport[2]), float(viewport[3]));
  glUniform2i(viewOrigin, viewport[0], viewport[1]);
}

bool DebrisRenderPass::Init() {
  const DebrisProgramTexts& texts = DebrisPrograms();
  // Short-circuiting stops at the first program that fails to compile. The loop conditions test
  // `built` for the same reason.
  bool built = table_.Compile(texts.table) && clear_.Compile(texts.clear) && shadow_.Compile(texts.shadow);
  for (int shape = 0; built && shape < kShapeCount; ++shape) built = draw_[shape].Compile(texts.draw[shape]);
  for (int composition = 0; built && composition < kCompositionCount; ++composition)
    built = compose_[composition].Compile(texts.compose[composition]);
  built = built && composeOutput_.Compile(texts.composeOutput);
  // Clean drops programs that were already compiled, so that IsReady stays false after a partial
  // build.
  if (!built) {
    Clean();
    return false;
  }
  // Samplers and uniform locations are set only once every program exists.
  SetSamplerUnits(table_, kTableSamplers);
  SetSamplerUnits(clear_, kDrawSamplers);
  SetSamplerUnits(shadow_, kDrawSamplers);
  for (int composition = 0; composition < kCompositionCount; ++composition) {
    SetSamplerUnits(compose_[composition], kComposeSamplers);
    composeUniforms_[composition].Find(compose_[composition]);
  }
  SetSamplerUnits(composeOutput_, kComposeSamplers);
  composeOutputUniforms_.Find(composeOutput_);
  tableUniforms_.Find(table_);
  clearUniforms_.Find(clear_);
  shadowUniforms_.Find(shadow_);
  for (int shape = 0; shape < kShapeCount; ++shape) {
    SetSamplerUnits(draw_[shape], kDrawSamplers);
    drawUniforms_[shape].Find(draw_[shape]);
  }
  // A core profile needs a vertex array bound to draw, even for the attribute-less instanced area
  // draws.
  vertexArray_ = ffglex::GLVertexArray::Make();
  return true;
}

bool DebrisRenderPass::IsReady() const {
  bool ready = table_.IsReady() && clear_.IsReady() && shadow_.IsReady() && vertexArray_;
  for (const ffglex::FFGLShader& program : draw_) ready = ready && program.IsReady();
  for (const ffglex::FFGLShader& program : compose_) ready = ready && program.IsReady();
  ready = ready && composeOutput_.IsReady();
  return ready;
}

// Resets every member to its default by assigning a freshly made pass.
void DebrisRenderPass::Clean() { *this = DebrisRenderPass(); }

void DebrisRenderPass::DestroyLayers() {
  layersFramebuffer_.Reset();
  for (gpu::RenderTarget& layer : layers_) layer.Destroy();
  // Zero sizes make the next EnsureLayers treat the layers as absent.
  layersFor_[0] = layersFor_[1] = 0;
}

// A size change discards all layers. After that, only the attachments this frame needs and does
// not yet have are created. Front and back are needed for a whole composition or a shape with
// colour layers. The front glow is always needed because shadows go into it. The back glow is
// needed for a whole composition or a glowing shape. For example, a colour-only shape creates
// three targets, and a later whole frame adds only the fourth. If creation or the completeness
// check fails, everything is destroyed.
bool DebrisRenderPass::EnsureLayers(int width, int height, int shape, bool whole) {
  if (layersFor_[0] != width || layersFor_[1] != height) DestroyLayers();
  const bool needed[4] = {whole || ShapeLayers(shape), whole || ShapeLayers(shape), true, whole || ShapeGlows(shape)};
  bool missing = !layersFramebuffer_;
  for (int i = 0; i < 4; ++i) missing = missing || (needed[i] && !layers_[i].Exists());
  if (!missing) return true;
  if (!layersFramebuffer_) layersFramebuffer_ = ffglex::GLFramebuffer::Make();
  bool made = bool(layersFramebuffer_);
  {
    // The binding is scoped, so the host's framebuffers are bound again once the attachments are
    // in place.
    ffglex::ScopedFBOBinding target(layersFramebuffer_.Name(), gpu::FramebuffersToRestore());
    for (GLenum i = 0; made && i < 4; ++i) {
      if (!needed[i] || layers_[i].Exists()) continue;
      made = layers_[i].Create(uint32_t(width), uint32_t(height), GL_RGBA16F);
      if (made) glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + i, GL_TEXTURE_2D, layers_[i].Texture(), 0);
    }
    made = made && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  }
  if (!made) {
    DestroyLayers();
    return false;
  }
  layersFor_[0] = width;
  layersFor_[1] = height;
  return true;
}

// One four-vertex strip per piece, drawn as 96 instances. The uniforms are set per draw because
// the same program draws several kinds of area.
void DebrisRenderPass::DrawAreas(const Uniforms& uniforms, GLint quadKind, GLint layer) {
  glUniform1i(uniforms.quadKind, quadKind);
  glUniform1i(uniforms.layer, layer);
  glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, GLsizei(kPieces));
}

void DebrisRenderPass::DrawLayers(const DebrisRenderInputs& inputs, const GLint viewport[4], int shape, bool whole) {
  // The layers match the viewport's size, so the layer pass uses the viewport's width and height.
  gpu::PassScope layers(layersFramebuffer_.Name(), uint32_t(viewport[2]), uint32_t(viewport[3]));
  BindUnits(layers, {pieceTable_.Texture(), inputs.effectFrame->Texture(), inputs.atlas});
  {
    ffglex::ScopedShaderBinding program(clear_.GetGLID(), gpu::ProgramToRestore());
    clearUniforms_.Send(inputs, viewport);
    // The whole output's composition reads all four.
    const GLenum used[4] = {whole || ShapeLayers(shape) ? kFront : GL_NONE, whole || ShapeLayers(shape) ? kBack : GL_NONE,
                            kGlowFront, whole || ShapeGlows(shape) ? kGlowBack : GL_NONE};
    glDrawBuffers(4, used);
    // A whole composition reads the layers everywhere, so whole attachments are cleared. Otherwise
    // only the areas are emptied by the clear program, over both kinds of area.
    if (whole) {
      const GLfloat none[4] = {0.0f, 0.0f, 0.0f, 0.0f};
      for (GLint buffer = 0; buffer < 4; ++buffer)
        if (used[buffer] != GL_NONE) glClearBufferfv(GL_COLOR, buffer, none);
    } else {
      DrawAreas(clearUniforms_, 0, -1);
      DrawAreas(clearUniforms_, 1, -1);
    }
  }
  glEnable(GL_BLEND);
  {
    // The strongest shadow stays; the glow's colour is left as it is.
    ffglex::ScopedShaderBinding program(shadow_.GetGLID(), gpu::ProgramToRestore());
    shadowUniforms_.Send(inputs, viewport);
    glDrawBuffer(kGlowFront);
    glBlendFunc(GL_ONE, GL_ONE);
    // GL_MAX ignores the blend factors, so alpha keeps the larger shadow: overlapping shadows of
    // 0.3 and 0.5 leave 0.5, not 0.8.
    glBlendEquationSeparate(GL_FUNC_ADD, GL_MAX);
    DrawAreas(shadowUniforms_, 1, -1);
  }
  {
    // Output 0: the piece over its layer; output 1: its glow added, the shadow kept.
    const Uniforms& uniforms = drawUniforms_[shape];
    ffglex::ScopedShaderBinding program(draw_[shape].GetGLID(), gpu::ProgramToRestore());
    uniforms.Send(inputs, viewport);
    // Only buffer 0 switches to premultiplied "over". Buffer 1 keeps the additive colour and max
    // alpha set for the shadow step, which is why this draw must follow it.
    glBlendFunci(0, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBlendEquationi(0, GL_FUNC_ADD);
    // front 0 draws the back layer first, then front 1 draws the front layer. Outputs the shape
    // does not have go to GL_NONE.
    for (GLint front = 0; front < 2; ++front) {
      const GLenum buffers[2] = {ShapeLayers(shape) ? (front ? kFront : kBack) : GL_NONE,
                                 ShapeGlows(shape) ? (front ? kGlowFront : kGlowBack) : GL_NONE};
      glDrawBuffers(2, buffers);
      DrawAreas(uniforms, 0, front);
    }
  }
  // The blend state is returned to defaults so that the composition draws and the host's later
  // drawing are not blended.
  glDisable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ZERO);
  glBlendEquation(GL_FUNC_ADD);
}

bool DebrisRenderPass::Run(const ffglex::FFGLScreenQuad& quad, const DebrisRenderInputs& inputs,
                           const GLint viewport[4]) {
  // With nothing to draw from, Run returns false and draws nothing.
  if (!IsReady() || inputs.material == nullptr || inputs.effectFrame == nullptr || viewport[2] <= 0 ||
      viewport[3] <= 0) {
    return false;
  }
  // The table is created on first use. Its size is fixed, so it is never recreated.
  if (!pieceTable_.Exists() && !pieceTable_.Create(kPieces, kTableRows, GL_RGBA32F)) return false;
  // An out-of-range shape is drawn as the last shape.
  const int shape = inputs.material->mShape < 0 || inputs.material->mShape >= kShapeCount ? kShapeCount - 1
                                                                                       : inputs.material->mShape;
  // Asking every frame could stall a driver; the frame already knows the host's framebuffer.
  const GLint hostFramebuffer = GLint(gpu::FramebuffersToRestore().draw);
  // The sample count is queried again only when the viewport size or the host's framebuffer
  // changes. For example, 1920x1080 on framebuffer 3 is checked once and then reused until one of
  // the three values differs.
  if (multisampleCheckedFor_[0] != viewport[2] || multisampleCheckedFor_[1] != viewport[3] ||
      multisampleCheckedFor_[2] != hostFramebuffer) {
    outputMultisampled_ = DrawFramebufferMultisampled();
    multisampleCheckedFor_[0] = viewport[2];
    multisampleCheckedFor_[1] = viewport[3];
    multisampleCheckedFor_[2] = hostFramebuffer;
  }
  // A multisampled output takes no blit, and the areas' edges would resolve samples of layers
  // never emptied there: it is composed whole.
  const bool whole = ShapeOverlaps(shape) || outputMultisampled_;
  if (!EnsureLayers(viewport[2], viewport[3], shape, whole)) return false;
  {
    // A full-screen quad over the table target. The four state textures and the atlas go on units
    // 0 to 4, in kTableSamplers order.
    gpu::PassScope table(pieceTable_);
    ffglex::ScopedShaderBinding program(table_.GetGLID(), gpu::ProgramToRestore());
    BindUnits(table, {inputs.state[0], inputs.state[1], inputs.state[2], inputs.state[3], inputs.atlas});
    tableUniforms_.Send(inputs, viewport);
    quad.Draw();
  }
  // Bound for the instanced area draws in DrawLayers and in the area composition, and unbound once
  // drawing is done.
  glBindVertexArray(vertexArray_.Name());
  DrawLayers(inputs, viewport, shape, whole);
  gpu::PassScope output(gpu::PassScope::HostFramebuffer{viewport});
  BindUnits(output, {pieceTable_.Texture(), inputs.effectFrame->Texture(), layers_[0].Texture(),
                     layers_[1].Texture(), layers_[2].Texture(), layers_[3].Texture()});
  // A whole composition covers the viewport with one quad. Otherwise the effect frame is blitted
  // in first, and only the pieces' areas are composed over it, so the blit must come before those
  // draws.
  if (whole) {
    ffglex::ScopedShaderBinding program(composeOutput_.GetGLID(), gpu::ProgramToRestore());
    composeOutputUniforms_.Send(inputs, viewport);
    quad.Draw();
  } else {
    BlitEffectFrame(*inputs.effectFrame, viewport);
    const int composition = CompositionOf(shape);
    const Uniforms& uniforms = composeUniforms_[composition];
    ffglex::ScopedShaderBinding program(compose_[composition].GetGLID(), gpu::ProgramToRestore());
    uniforms.Send(inputs, viewport);
    DrawAreas(uniforms, 0, -1);
    DrawAreas(uniforms, 1, -1);
  }
  glBindVertexArray(0);
  return true;
}

}  // namespace vyr::debris
