/*
 * Builds the GPU side of the debris tests: random piece states, an atlas and an effect frame, plus
 * a reference program that draws them. Create makes the textures and fills them; SetPieces,
 * SetEffect and PaintUniform then overwrite whole textures through Upload. Inputs passes the
 * textures to a render pass. DebrisRenderReference::Run binds the same textures to six units and
 * draws one quad at a given viewport. Every call needs a current GL context, and each random fill
 * advances the caller's generator.
 */
#include "tests/support/debris_scene.h"

#include "framework/debris/debris_programs.h"
#include "glsl/kDebrisRenderReferenceFS.h"
#include "glsl/kPassVS.h"
#include "kit/ffglex/FFGLScopedBindings.h"

namespace vyr::test {

namespace {

float Uniform(std::mt19937& random, float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); }

// Replaces the whole level-0 image as RGBA floats, so `texels` must hold Width() * Height() * 4
// values. The texture binding is scoped to this call.
void Upload(const gpu::RenderTarget& target, const std::vector<float>& texels) {
  ffglex::Scoped2DTextureBinding binding(target.Texture());
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, GLsizei(target.Width()), GLsizei(target.Height()), GL_RGBA, GL_FLOAT,
                  texels.data());
}

// Premultiplied texels with alpha drawn by `alpha`.
template <class Alpha>
std::vector<float> RandomPicture(int width, int height, std::mt19937& random, Alpha alpha) {
  // Four floats per texel. For example, 384 x 256 gives 393216 values.
  std::vector<float> texels(size_t(width) * height * 4);
  for (size_t i = 0; i < texels.size(); i += 4) {
    // Alpha is drawn before the three colour values, so each texel takes the generator's draws in
    // the order alpha, r, g, b.
    float a = alpha();
    // Multiplying each colour by alpha keeps every channel at or below alpha, which makes the
    // texel premultiplied.
    for (int c = 0; c < 3; ++c) texels[i + c] = Uniform(random, 0.0f, 1.0f) * a;
    texels[i + 3] = a;
  }
  return texels;
}

}  // namespace

DebrisPieces RandomPieces(std::mt19937& random) {
  DebrisPieces pieces;
  for (DebrisPiece& p : pieces) {
    float kind = Uniform(random, 0.0f, 1.0f);
    // About 15% of pieces get a non-positive life (a free slot in the piece layout), 20% a life
    // below 0.3, and the rest 0.3 to 1.
    p.life = kind < 0.15f ? -Uniform(random, 0.0f, 0.3f) : kind < 0.35f ? Uniform(random, 0.0f, 0.3f)
                                                                         : Uniform(random, 0.3f, 1.0f);
    p.x = Uniform(random, -0.15f, 1.15f);
    // About 30% start within a narrow band from -0.02 to 0.25; the others may lie just beyond
    // either edge.
    p.y = Uniform(random, 0.0f, 1.0f) < 0.3f ? Uniform(random, -0.02f, 0.25f) : Uniform(random, -0.1f, 1.1f);
    bool fast = Uniform(random, 0.0f, 1.0f) < 0.5f;
    p.vx = fast ? Uniform(random, -2.0f, 2.0f) : Uniform(random, -0.05f, 0.05f);
    p.vy = fast ? Uniform(random, -2.0f, 2.0f) : Uniform(random, -0.05f, 0.05f);
    p.ang = Uniform(random, -7.0f, 7.0f);
    p.size = Uniform(random, 0.004f, 0.06f);
    p.sd = Uniform(random, 0.0f, 97.0f);
    p.lifeS = Uniform(random, 0.6f, 1.4f);
    // The two z ranges meet at -0.05, so roughly half the pieces fall below it and half above.
    p.z = Uniform(random, 0.0f, 1.0f) < 0.5f ? Uniform(random, -1.1f, -0.05f) : Uniform(random, -0.05f, 3.0f);
    p.vz = Uniform(random, -1.0f, 1.0f);
    p.tilt = Uniform(random, -7.0f, 7.0f);
    p.tspd = Uniform(random, -5.0f, 5.0f);
  }
  return pieces;
}

bool DebrisScene::Create(int effectWidth, int effectHeight, std::mt19937& random) {
  // The && chain stops at the first failed Create, so no later target is attempted.
  bool made = effect_.Create(uint32_t(effectWidth), uint32_t(effectHeight), GL_RGBA8) &&
              atlas_.Create(384, 256, GL_RGBA8);
  // Each state target is 96 x 1 RGBA32F: one texel per piece, four floats each.
  for (gpu::RenderTarget& s : state_) made = made && s.Create(96, 1, GL_RGBA32F);
  if (!made) return false;
  // Some atlas texels transparent, so the shapes' defaults for an empty picture show too.
  Upload(atlas_, RandomPicture(384, 256, random, [&] {
           // Values below zero are clamped to alpha 0, so about 0.3 / 1.3, or 23%, of atlas texels
           // are fully transparent.
           float a = Uniform(random, -0.3f, 1.0f);
           return a < 0.0f ? 0.0f : a;
         }));
  // A new scene starts with a transparent effect frame and default pieces, whose life of 0 marks
  // every slot free.
  SetEffect(EffectKind::kTransparent, random);
  SetPieces(DebrisPieces());
  return true;
}

void DebrisScene::Destroy() {
  effect_.Destroy();
  atlas_.Destroy();
  for (gpu::RenderTarget& s : state_) s.Destroy();
}

void DebrisScene::SetPieces(const DebrisPieces& pieces) {
  std::vector<float> texels[4];
  for (std::vector<float>& t : texels) t.reserve(96 * 4);
  for (const DebrisPiece& p : pieces) {
    // Texel i of state texture k holds piece i's k-th group of four fields. 96 pieces x 4 floats
    // fill one 96 x 1 row exactly.
    texels[0].insert(texels[0].end(), {p.x, p.y, p.vx, p.vy});
    texels[1].insert(texels[1].end(), {p.life, p.grav, p.ang, p.spin});
    texels[2].insert(texels[2].end(), {p.size, p.sd, p.spawned, p.lifeS});
    texels[3].insert(texels[3].end(), {p.z, p.vz, p.tilt, p.tspd});
  }
  for (int s = 0; s < 4; ++s) Upload(state_[s], texels[s]);
}

void DebrisScene::SetEffect(EffectKind kind, std::mt19937& random) {
  int w = int(effect_.Width()), h = int(effect_.Height());
  switch (kind) {
    case EffectKind::kTransparent:
      // All zeros, which is transparent black when premultiplied. This case draws nothing from
      // `random`.
      Upload(effect_, std::vector<float>(size_t(w) * h * 4, 0.0f));
      break;
    case EffectKind::kOpaque:
      // With alpha 1, premultiplying leaves the random colours unchanged.
      Upload(effect_, RandomPicture(w, h, random, [] { return 1.0f; }));
      break;
    case EffectKind::kPartial:
      Upload(effect_, RandomPicture(w, h, random, [&] { return Uniform(random, 0.0f, 1.0f); }));
      break;
  }
}

void DebrisScene::PaintUniform(const std::array<float, 4>& effect, const std::array<float, 4>& atlas) {
  auto filled = [](const gpu::RenderTarget& target, const std::array<float, 4>& colour) {
    const size_t count = size_t(target.Width()) * target.Height();
    std::vector<float> texels;
    texels.reserve(count * 4);
    // Each texel repeats the colour exactly as given, so the caller must pass premultiplied
    // values.
    for (size_t i = 0; i < count; ++i) texels.insert(texels.end(), colour.begin(), colour.end());
    return texels;
  };
  Upload(effect_, filled(effect_, effect));
  Upload(atlas_, filled(atlas_, atlas));
}

debris::DebrisRenderInputs DebrisScene::Inputs(const debris::DebrisMaterial& material, float ptime,
                                               float lastDt) const {
  debris::DebrisRenderInputs inputs;
  // Holds pointers to effect_ and to `material`, so both must outlive any use of the returned
  // inputs.
  inputs.effectFrame = &effect_;
  inputs.atlas = atlas_.Texture();
  for (int s = 0; s < 4; ++s) inputs.state[s] = state_[s].Texture();
  inputs.lastDt = lastDt;
  // For example, a 16 x 8 effect frame gives an aspect of 2.
  inputs.aspect = float(effect_.Width()) / float(effect_.Height());
  inputs.ptime = ptime;
  inputs.material = &material;
  return inputs;
}

bool DebrisRenderReference::Init(const std::string& defines) {
  // The defines are placed before the reference body, and DebrisProgramText then wraps both into
  // the final fragment text.
  return program_.Compile(glsl::kPassVS, debris::DebrisProgramText(defines + glsl::kDebrisRenderReferenceFS));
}

void DebrisRenderReference::Run(const ffglex::FFGLScreenQuad& quad, const debris::DebrisRenderInputs& inputs,
                                const GLint viewport[4]) {
  GLint saved[4];
  // The current viewport is saved so it can be restored after the draw.
  glGetIntegerv(GL_VIEWPORT, saved);
  glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
  ffglex::ScopedShaderBinding binding(program_.GetGLID());
  const char* samplers[] = {"fxTex", "atlasTex", "s0Tex", "s1Tex", "s2Tex", "s3Tex"};
  GLuint textures[] = {inputs.effectFrame->Texture(), inputs.atlas, inputs.state[0], inputs.state[1], inputs.state[2],
                       inputs.state[3]};
  // Unit n receives textures[n] and sampler name samplers[n]; both arrays follow the same order.
  for (int unit = 0; unit < 6; ++unit) {
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, textures[unit]);
    program_.Set(samplers[unit], unit);
  }
  const debris::DebrisMaterial& m = *inputs.material;
  program_.Set("lastDt", inputs.lastDt);
  program_.Set("aspect", inputs.aspect);
  program_.Set("ptime", inputs.ptime);
  program_.Set("mLife", m.mLife);
  program_.Set("mStretch", m.mStretch);
  program_.Set("mExpand", m.mExpand);
  program_.Set("mTwinkle", m.mTwinkle);
  program_.Set("mAdditive", m.mAdditive);
  program_.Set("mQuant", m.mQuant);
  program_.Set("mFlutA", m.mFlutA);
  program_.Set("mFlutW", m.mFlutW);
  program_.Set("mShape", m.mShape);
  glUniform2i(program_.FindUniform("viewOrigin"), viewport[0], viewport[1]);
  glUniform2f(program_.FindUniform("viewSize"), float(viewport[2]), float(viewport[3]));
  quad.Draw();
  // Unbinds units 5 down to 0, so unit 0 is the active unit when this returns.
  for (int unit = 5; unit >= 0; --unit) {
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, 0);
  }
  glViewport(saved[0], saved[1], saved[2], saved[3]);
}

}  // namespace vyr::test
