#include "framework/debris/debris_render_pass.h"

#include <initializer_list>
#include <string>

#include "framework/debris/debris_program_text.h"
#include "framework/gpu/frame_state_guard.h"
#include "glsl/kDebrisBinFS.h"
#include "glsl/kDebrisBinVS.h"
#include "glsl/kDebrisPieceFS.h"
#include "glsl/kDebrisPieceTableGLSL.h"
#include "glsl/kDebrisReachGLSL.h"
#include "glsl/kDebrisRenderFS.h"
#include "glsl/kDebrisTilesVS.h"
#include "glsl/kPassVS.h"
#include "kit/ffglex/FFGLScopedBindings.h"

namespace vyr::debris {

namespace {

// Texture units in sampler order; each program's samplers are set to them once at Init.
constexpr const char* kTableSamplers[] = {"s0Tex", "s1Tex", "s2Tex", "s3Tex", "atlasTex"};
constexpr const char* kBinSamplers[] = {"tableTex"};
constexpr const char* kRenderSamplers[] = {"fxTex", "atlasTex", "binTex", "shadowBinTex", "tableTex"};

// The piece table: a column per piece, a row per group of values (kTableRows in
// debris_piece_table.glsl).
constexpr uint32_t kPieces = 96;
constexpr uint32_t kTableRows = 10;

template <size_t N>
void SetSamplerUnits(ffglex::FFGLShader& program, const char* const (&samplers)[N]) {
  ffglex::ScopedShaderBinding binding(program.GetGLID());
  for (size_t unit = 0; unit < N; ++unit) glUniform1i(program.FindUniform(samplers[unit]), GLint(unit));
}

bool CompileTableProgram(ffglex::FFGLShader& program) {
  std::string body = std::string(glsl::kDebrisReachGLSL) + glsl::kDebrisPieceTableGLSL + glsl::kDebrisPieceFS;
  return program.Compile(glsl::kPassVS, DebrisProgramText(body.c_str()));
}

bool CompileBinProgram(ffglex::FFGLShader& program) {
  std::string body = std::string(glsl::kDebrisPieceTableGLSL) + glsl::kDebrisBinFS;
  return program.Compile(std::string("#version 410 core\n") + glsl::kDebrisPieceTableGLSL + glsl::kDebrisBinVS,
                         DebrisProgramText(body.c_str()));
}

bool CompileRenderProgram(ffglex::FFGLShader& program, int shape) {
  std::string body =
      "#define SHAPE " + std::to_string(shape) + "\n" + glsl::kDebrisPieceTableGLSL + glsl::kDebrisRenderFS;
  return program.Compile(std::string("#version 410 core\n") + glsl::kDebrisTilesVS, DebrisProgramText(body.c_str()));
}

// Binds textures on units 0, 1, ... for one draw; unbinds them and selects unit 0 after.
class UnitTextures {
 public:
  UnitTextures(std::initializer_list<GLuint> textures) {
    for (GLuint texture : textures) {
      glActiveTexture(GL_TEXTURE0 + count_++);
      glBindTexture(GL_TEXTURE_2D, texture);
    }
    glActiveTexture(GL_TEXTURE0);
  }
  ~UnitTextures() {
    for (GLenum unit = 0; unit < count_; ++unit) {
      glActiveTexture(GL_TEXTURE0 + unit);
      glBindTexture(GL_TEXTURE_2D, 0);
    }
    glActiveTexture(GL_TEXTURE0);
  }
  UnitTextures(const UnitTextures&) = delete;
  UnitTextures& operator=(const UnitTextures&) = delete;

 private:
  GLenum count_ = 0;
};

// Puts back the viewport found on construction.
class SavedViewport {
 public:
  SavedViewport() { gpu::ViewportToRestore(box_); }
  ~SavedViewport() { glViewport(box_[0], box_[1], box_[2], box_[3]); }
  SavedViewport(const SavedViewport&) = delete;
  SavedViewport& operator=(const SavedViewport&) = delete;

 private:
  GLint box_[4] = {0, 0, 0, 0};
};

// The effect frame over the output's viewport in the draw framebuffer: a copy where the sizes
// match, filtered where the effect frame is smaller (render scaling).
void BlitEffectFrame(const gpu::RenderTarget& effectFrame, const GLint viewport[4]) {
  const GLuint read = gpu::FramebuffersToRestore().read;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, effectFrame.Framebuffer());
  const GLint width = GLint(effectFrame.Width()), height = GLint(effectFrame.Height());
  const bool sameSize = width == viewport[2] && height == viewport[3];
  glBlitFramebuffer(0, 0, width, height, viewport[0], viewport[1], viewport[0] + viewport[2], viewport[1] + viewport[3],
                    GL_COLOR_BUFFER_BIT, sameSize ? GL_NEAREST : GL_LINEAR);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, read);
}

}  // namespace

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
  tileSize = program.FindUniform("tileSize");
  boxKind = program.FindUniform("boxKind");
}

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
  glUniform1i(tileSize, DebrisRenderPass::kTileSize);
}

bool DebrisRenderPass::Init() {
  bool built = CompileTableProgram(table_) && CompileBinProgram(bin_);
  for (int shape = 0; built && shape < kShapes; ++shape) built = CompileRenderProgram(render_[shape], shape);
  if (!built) {
    Clean();
    return false;
  }
  SetSamplerUnits(table_, kTableSamplers);
  SetSamplerUnits(bin_, kBinSamplers);
  tableUniforms_.Find(table_);
  binUniforms_.Find(bin_);
  for (int shape = 0; shape < kShapes; ++shape) {
    SetSamplerUnits(render_[shape], kRenderSamplers);
    renderUniforms_[shape].Find(render_[shape]);
  }
  glGenVertexArrays(1, &vertexArray_);
  return true;
}

bool DebrisRenderPass::IsReady() const {
  bool ready = table_.IsReady() && bin_.IsReady() && vertexArray_ != 0;
  for (const ffglex::FFGLShader& program : render_) ready = ready && program.IsReady();
  return ready;
}

void DebrisRenderPass::Clean() {
  table_.FreeGLResources();
  bin_.FreeGLResources();
  for (ffglex::FFGLShader& program : render_) program.FreeGLResources();
  if (vertexArray_ != 0) glDeleteVertexArrays(1, &vertexArray_);
  vertexArray_ = 0;
  pieceTable_.Destroy();
  for (gpu::RenderTarget& bins : bins_) bins.Destroy();
  binsFor_[0] = binsFor_[1] = 0;
  tableUniforms_ = Uniforms();
  binUniforms_ = Uniforms();
  for (Uniforms& uniforms : renderUniforms_) uniforms = Uniforms();
}

bool DebrisRenderPass::EnsureBins(int width, int height) {
  if (bins_[0].Exists() && binsFor_[0] == width && binsFor_[1] == height) return true;
  for (gpu::RenderTarget& bins : bins_) bins.Destroy();
  binsFor_[0] = binsFor_[1] = 0;
  uint32_t columns = uint32_t((width + kTileSize - 1) / kTileSize);
  uint32_t rows = uint32_t((height + kTileSize - 1) / kTileSize);
  for (gpu::RenderTarget& bins : bins_) {
    if (!bins.Create(columns, rows, GL_RGBA32UI)) {
      for (gpu::RenderTarget& made : bins_) made.Destroy();
      return false;
    }
  }
  binsFor_[0] = width;
  binsFor_[1] = height;
  return true;
}

bool DebrisRenderPass::Run(const ffglex::FFGLScreenQuad& quad, const DebrisRenderInputs& inputs,
                           const GLint viewport[4]) {
  if (!IsReady() || inputs.material == nullptr || inputs.effectFrame == nullptr || viewport[2] <= 0 ||
      viewport[3] <= 0) {
    return false;
  }
  if (!pieceTable_.Exists() && !pieceTable_.Create(kPieces, kTableRows, GL_RGBA32F)) return false;
  if (!EnsureBins(viewport[2], viewport[3])) return false;
  const int shape = inputs.material->mShape < 0 || inputs.material->mShape >= kShapes ? kShapes - 1
                                                                                       : inputs.material->mShape;
  SavedViewport savedViewport;
  {
    ffglex::ScopedFBOBinding target(pieceTable_.Framebuffer(), gpu::FramebuffersToRestore());
    glViewport(0, 0, GLsizei(kPieces), GLsizei(kTableRows));
    ffglex::ScopedShaderBinding program(table_.GetGLID(), gpu::ProgramToRestore());
    UnitTextures textures({inputs.state[0], inputs.state[1], inputs.state[2], inputs.state[3], inputs.atlas});
    tableUniforms_.Send(inputs, viewport);
    quad.Draw();
  }
  {
    // Each piece ORs its bit into the tiles it can touch: its reach into the piece bins, its
    // contact shadow into the shadow bins.
    ffglex::ScopedShaderBinding program(bin_.GetGLID(), gpu::ProgramToRestore());
    UnitTextures textures({pieceTable_.Texture()});
    binUniforms_.Send(inputs, viewport);
    glViewport(0, 0, GLsizei(bins_[0].Width()), GLsizei(bins_[0].Height()));
    glEnable(GL_COLOR_LOGIC_OP);
    glLogicOp(GL_OR);
    glBindVertexArray(vertexArray_);
    for (GLint kind = 0; kind < 2; ++kind) {
      ffglex::ScopedFBOBinding target(bins_[kind].Framebuffer(), gpu::FramebuffersToRestore());
      const GLuint none[4] = {0, 0, 0, 0};
      glClearBufferuiv(GL_COLOR, 0, none);
      glUniform1i(binUniforms_.boxKind, kind);
      glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, GLsizei(kPieces));
    }
    glBindVertexArray(0);
    glLogicOp(GL_COPY);
    glDisable(GL_COLOR_LOGIC_OP);
  }
  glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
  BlitEffectFrame(*inputs.effectFrame, viewport);
  ffglex::ScopedShaderBinding program(render_[shape].GetGLID(), gpu::ProgramToRestore());
  UnitTextures textures(
      {inputs.effectFrame->Texture(), inputs.atlas, bins_[0].Texture(), bins_[1].Texture(), pieceTable_.Texture()});
  renderUniforms_[shape].Send(inputs, viewport);
  glBindVertexArray(vertexArray_);
  glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, GLsizei(bins_[0].Width() * bins_[0].Height()));
  glBindVertexArray(0);
  return true;
}

}  // namespace vyr::debris
