#include "framework/debris/debris_render_pass.h"

#include <initializer_list>
#include <string>

#include "framework/debris/debris_program_text.h"
#include "framework/gpu/frame_state_guard.h"
#include "glsl/kDebrisBinFS.h"
#include "glsl/kDebrisReachGLSL.h"
#include "glsl/kDebrisRenderFS.h"
#include "glsl/kPassVS.h"
#include "kit/ffglex/FFGLScopedBindings.h"

namespace vyr::debris {

namespace {

// Texture units in sampler order; each program's samplers are set to them once at Init.
constexpr const char* kBinSamplers[] = {"s0Tex", "s1Tex", "s2Tex", "s3Tex"};
constexpr const char* kRenderSamplers[] = {"fxTex", "atlasTex", "s0Tex", "s1Tex", "s2Tex", "s3Tex", "binTex"};

template <size_t N>
void SetSamplerUnits(ffglex::FFGLShader& program, const char* const (&samplers)[N]) {
  ffglex::ScopedShaderBinding binding(program.GetGLID());
  for (size_t unit = 0; unit < N; ++unit) glUniform1i(program.FindUniform(samplers[unit]), GLint(unit));
}

bool CompileDebrisProgram(ffglex::FFGLShader& program, const char* body) {
  std::string withReach = std::string(glsl::kDebrisReachGLSL) + body;
  return program.Compile(glsl::kPassVS, DebrisProgramText(withReach.c_str()));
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
  if (!CompileDebrisProgram(bin_, glsl::kDebrisBinFS) || !CompileDebrisProgram(render_, glsl::kDebrisRenderFS)) {
    Clean();
    return false;
  }
  SetSamplerUnits(bin_, kBinSamplers);
  SetSamplerUnits(render_, kRenderSamplers);
  binUniforms_.Find(bin_);
  renderUniforms_.Find(render_);
  return true;
}

bool DebrisRenderPass::IsReady() const { return bin_.IsReady() && render_.IsReady(); }

void DebrisRenderPass::Clean() {
  bin_.FreeGLResources();
  render_.FreeGLResources();
  bins_.Destroy();
  binsFor_[0] = binsFor_[1] = 0;
  binUniforms_ = Uniforms();
  renderUniforms_ = Uniforms();
}

bool DebrisRenderPass::EnsureBins(int width, int height) {
  if (bins_.Exists() && binsFor_[0] == width && binsFor_[1] == height) return true;
  bins_.Destroy();
  binsFor_[0] = binsFor_[1] = 0;
  uint32_t columns = uint32_t((width + kTileSize - 1) / kTileSize);
  uint32_t rows = uint32_t((height + kTileSize - 1) / kTileSize);
  if (!bins_.Create(columns, rows, GL_RGBA32UI)) return false;
  binsFor_[0] = width;
  binsFor_[1] = height;
  return true;
}

bool DebrisRenderPass::Run(const ffglex::FFGLScreenQuad& quad, const DebrisRenderInputs& inputs,
                           const GLint viewport[4]) {
  if (!IsReady() || inputs.material == nullptr || viewport[2] <= 0 || viewport[3] <= 0) return false;
  if (!EnsureBins(viewport[2], viewport[3])) return false;
  SavedViewport savedViewport;
  {
    ffglex::ScopedFBOBinding target(bins_.Framebuffer(), gpu::FramebuffersToRestore());
    glViewport(0, 0, GLsizei(bins_.Width()), GLsizei(bins_.Height()));
    ffglex::ScopedShaderBinding program(bin_.GetGLID(), gpu::ProgramToRestore());
    UnitTextures textures({inputs.state[0], inputs.state[1], inputs.state[2], inputs.state[3]});
    binUniforms_.Send(inputs, viewport);
    quad.Draw();
  }
  glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
  ffglex::ScopedShaderBinding program(render_.GetGLID(), gpu::ProgramToRestore());
  UnitTextures textures({inputs.effectFrame, inputs.atlas, inputs.state[0], inputs.state[1], inputs.state[2],
                         inputs.state[3], bins_.Texture()});
  renderUniforms_.Send(inputs, viewport);
  quad.Draw();
  return true;
}

}  // namespace vyr::debris
