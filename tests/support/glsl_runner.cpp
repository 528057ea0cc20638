/*
 * Runs GLSL in tests and checks it with glslangValidator. The Compose helpers place a composed
 * look after the kit's fragment header and parameter uniforms. The validator functions write a
 * source to a temporary file and run the external tool on it. GlslRunner compiles a fragment
 * program once per source text, keeps float textures per sampler name, and Run draws a full-screen
 * pass into a new RGBA32F target and reads it back into a FloatImage.
 */
#include "tests/support/glsl_runner.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>

#include "framework/glsl/program_libraries.h"
#include "framework/gpu/full_screen_pass.h"
#include "kit/ffglex/FFGLScopedBindings.h"
#include "kit/ffglqs/FFGLEffect.h"
#include "kit/ffglqs/FFGLParams.h"
#include "tests/support/lumiveil_parameters.h"

namespace vyr::test {

namespace {

// Holds a parameter list so the kit's own fragment-source builder (header, effect inputs, one
// uniform per parameter) puts the same text in front of a composed program as in the plugin.
class ParameterListEffect : public ffglqs::Effect {
 public:
  explicit ParameterListEffect(const std::vector<std::string>& names) {
    // Every parameter becomes a 0 to 1 range defaulting to 0; only the names matter for the
    // uniforms it declares.
    for (const std::string& name : names) AddParam(std::make_shared<ffglqs::ParamRange>(name, 0.0f, 1.0f, 0.0f));
  }
};

}  // namespace

FloatImage::FloatImage(int w, int h, Rgba fill) : width(w), height(h) {
  rgba.reserve(static_cast<size_t>(w) * h * 4);
  // Repeats `fill` once per pixel, giving w * h * 4 floats in row-major order.
  for (int i = 0; i < w * h; ++i) rgba.insert(rgba.end(), fill.begin(), fill.end());
}

Rgba FloatImage::At(int x, int y) const {
  // Row-major, four floats per pixel. For example, with width 3, pixel (1, 2) starts at (2 * 3 +
  // 1) * 4 = 28.
  size_t i = (static_cast<size_t>(y) * width + x) * 4;
  return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

void FloatImage::Set(int x, int y, Rgba value) {
  size_t i = (static_cast<size_t>(y) * width + x) * 4;
  for (int c = 0; c < 4; ++c) rgba[i + c] = value[c];
}

FloatImage CaseRow(const std::vector<Rgba>& cases) {
  // One pixel per case in a single row, so case i is at x = i.
  FloatImage image(static_cast<int>(cases.size()), 1);
  for (size_t i = 0; i < cases.size(); ++i) image.Set(static_cast<int>(i), 0, cases[i]);
  return image;
}

const std::vector<std::string>& LumiveilParameterNames() {
  // Built once, on the first call, from kLumiveilParams in their listed order.
  static const std::vector<std::string> names = [] {
    std::vector<std::string> list;
    for (const ExpectedParam& param : kLumiveilParams) list.emplace_back(param.name);
    return list;
  }();
  return names;
}

std::string MainProgramSource(std::string_view look, const compose::ComposeFeatures& features,
                              const std::vector<std::string>& parameterNames) {
  // The builder adds the kit header and one uniform per name in front of the composed main text.
  return ParameterListEffect(parameterNames)
      .BuildFragmentSource(compose::ComposeMainText(look, features, glsl::FrameworkLibraries()));
}

std::string MemoryProgramSource(std::string_view look, const std::vector<std::string>& parameterNames) {
  return ParameterListEffect(parameterNames)
      .BuildFragmentSource(compose::ComposeMemoryText(look, glsl::FrameworkLibraries()));
}

std::string PreProgramSource(std::string_view look, const std::vector<std::string>& parameterNames) {
  return ParameterListEffect(parameterNames)
      .BuildFragmentSource(compose::ComposePreText(look, glsl::FrameworkLibraries()));
}

namespace {

// `stage`: "frag" or "vert", as the validator's -S takes it and as the file's extension.
bool ValidateWithGlslang(const std::string& source, const std::string& stage, std::string* log) {
  const std::string validator = VYR_GLSLANG_VALIDATOR;
  // An empty path or a CMake-style NOTFOUND value means the tool is missing, and the check fails
  // with that reason.
  if (validator.empty() || validator.find("NOTFOUND") != std::string::npos) {
    *log = "glslangValidator was not found when the build was configured";
    return false;
  }
  std::string path = "/tmp/vyr_glslang_XXXXXX." + stage;
  // The suffix length 5 covers ".frag" and ".vert", so mkstemps replaces only the six Xs before
  // the suffix.
  int fd = mkstemps(path.data(), 5);
  if (fd < 0) {
    *log = "cannot create a temporary file";
    return false;
  }
  close(fd);
  std::ofstream(path) << source;
  // The validator's stderr is merged into the pipe so its diagnostics end up in `log`.
  std::string command = "'" + validator + "' -S " + stage + " '" + path + "' 2>&1";
  log->clear();
  FILE* pipe = popen(command.c_str(), "r");
  int status = -1;
  if (pipe) {
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe)) *log += buffer;
    status = pclose(pipe);
  }
  std::remove(path.c_str());
  // Passes only when the tool exits with 0. If popen fails, status stays -1 and the check fails.
  return status == 0;
}

}  // namespace

bool ValidateFragmentWithGlslang(const std::string& source, std::string* log) {
  return ValidateWithGlslang(source, "frag", log);
}

bool ValidateVertexWithGlslang(const std::string& source, std::string* log) {
  return ValidateWithGlslang(source, "vert", log);
}

void ExpectProgramsPassGlslang(const std::vector<const ffglex::ProgramText*>& programs) {
  std::set<std::string> checkedVertexTexts;
  for (const ffglex::ProgramText* program : programs) {
    SCOPED_TRACE(program->label);
    std::string log;
    // Programs often share a vertex text, so each distinct text is validated only once; every
    // fragment is still checked.
    if (checkedVertexTexts.insert(program->vertex).second) {
      EXPECT_TRUE(ValidateVertexWithGlslang(program->vertex, &log)) << log;
    }
    EXPECT_TRUE(ValidateFragmentWithGlslang(program->fragment, &log)) << log;
  }
}

GlslRunner::~GlslRunner() {
  for (auto& entry : inputs_) entry.second.target->Destroy();
  quad_.Release();
  shader_.FreeGLResources();
}

bool GlslRunner::Build(const std::string& fragmentSource) {
  // Recompiling is skipped only when the shader is ready and the source text is identical.
  if (shader_.IsReady() && fragmentSource == source_) return true;
  // Clearing first means a failed compile leaves no cached text that a later Build could match.
  source_.clear();
  if (!quad_.IsReady() && !quad_.Initialise()) return false;
  if (!shader_.Compile(ParameterListEffect({}).GetVertexShaderCode(), fragmentSource)) return false;
  source_ = fragmentSource;
  return true;
}

void GlslRunner::SetTexture(const std::string& sampler, unsigned unit, const FloatImage& image) {
  Input& input = inputs_[sampler];
  if (!input.target) input.target = std::make_unique<gpu::RenderTarget>();
  input.unit = unit;
  gpu::RenderTarget& target = *input.target;
  // The texture is recreated only when the size changes; a matching target has its texels
  // overwritten in place.
  if (target.Width() != uint32_t(image.width) || target.Height() != uint32_t(image.height)) {
    target.Destroy();
    // If Create fails, the target stays absent, and Run skips any input whose target does not
    // exist.
    if (!target.Create(image.width, image.height, GL_RGBA32F)) return;
  }
  ffglex::Scoped2DTextureBinding binding(target.Texture());
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, image.width, image.height, GL_RGBA, GL_FLOAT, image.rgba.data());
}

void GlslRunner::SetUniforms(int width, int height) {
  // Values the test sets take priority. Otherwise maxUV defaults to (1, 1) and resolution to the
  // output size.
  if (!floats_.count("maxUV")) shader_.Set("maxUV", 1.0f, 1.0f);
  if (!floats_.count("resolution")) shader_.Set("resolution", float(width), float(height));
  for (const auto& [name, v] : floats_) {
    // One value is set as a float, two as a vec2, and any other count as four components.
    switch (v.size()) {
      case 1: shader_.Set(name.c_str(), v[0]); break;
      case 2: shader_.Set(name.c_str(), v[0], v[1]); break;
      default: shader_.Set(name.c_str(), v[0], v[1], v[2], v[3]); break;
    }
  }
  for (const auto& [name, v] : ints_) shader_.Set(name.c_str(), v);
}

FloatImage GlslRunner::Run(int width, int height) {
  gpu::RenderTarget output;
  // Returns an empty image when nothing is built or the output target cannot be made.
  if (!shader_.IsReady() || !output.Create(width, height, GL_RGBA32F)) return FloatImage();
  {
    gpu::FullScreenPass pass(output, shader_);
    for (const auto& [sampler, input] : inputs_) {
      if (input.target->Exists()) pass.BindInput(input.unit, sampler.c_str(), input.target->Texture());
    }
    SetUniforms(width, height);
    pass.Draw(quad_);
  }
  FloatImage result(width, height);
  {
    ffglex::ScopedFBOBinding binding(output.Framebuffer());
    // Reads back the whole output as RGBA floats into a fresh image of the same size; the output
    // target is destroyed afterwards.
    glReadPixels(0, 0, width, height, GL_RGBA, GL_FLOAT, result.rgba.data());
  }
  output.Destroy();
  return result;
}

}  // namespace vyr::test
