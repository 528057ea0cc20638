#pragma once
// Runs GLSL on the headless test context with the production pieces: the kit's shader object
// and effect vertex shader, the screen quad, RGBA32F render targets and the full-screen pass.
// Inputs are float textures, the result is read back as floats. Needs the context of
// vyr::test::GLTest to be current; leaves GL state as it found it.
#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/compose/effect_composition.h"
#include "framework/gpu/render_target.h"
#include "kit/ffglex/FFGLProgramText.h"
#include "kit/ffglex/FFGLScreenQuad.h"
#include "kit/ffglex/FFGLShader.h"

namespace vyr::test {

using Rgba = std::array<float, 4>;

// Four floats per texel, rows from the bottom (GL order).
struct FloatImage {
  int width = 0;
  int height = 0;
  std::vector<float> rgba;

  FloatImage() = default;
  FloatImage(int w, int h, Rgba fill = {0, 0, 0, 0});
  Rgba At(int x, int y) const;
  void Set(int x, int y, Rgba value);
};

// Packs one case per texel, in a row of cases.size() texels.
FloatImage CaseRow(const std::vector<Rgba>& cases);

// The parameter names of the light-body plugin, in host order (look's ten, framework's fifteen).
const std::vector<std::string>& LumiveilParameterNames();

// Full main / memory / pre program of `look` as the plugin builds it: the kit's fragment header,
// effect inputs and parameter uniforms in front of the text composed with the framework's libraries.
std::string MainProgramSource(std::string_view look, const compose::ComposeFeatures& features,
                              const std::vector<std::string>& parameterNames);
std::string MemoryProgramSource(std::string_view look, const std::vector<std::string>& parameterNames);
std::string PreProgramSource(std::string_view look, const std::vector<std::string>& parameterNames);

// Runs the reference GLSL front end over a fragment shader text; false with its log on error.
bool ValidateFragmentWithGlslang(const std::string& source, std::string* log);
bool ValidateVertexWithGlslang(const std::string& source, std::string* log);
// Every program of a list through the reference front end, each distinct vertex text once (a
// list's programs mostly share one); each rejected text fails the test, naming its program.
void ExpectProgramsPassGlslang(const std::vector<const ffglex::ProgramText*>& programs);

class GlslRunner {
 public:
  GlslRunner() = default;
  ~GlslRunner();  // releases its GL objects; the test context is still current then
  GlslRunner(const GlslRunner&) = delete;
  GlslRunner& operator=(const GlslRunner&) = delete;

  // Compiles with the effect's vertex shader (i_uv = quad uv * maxUV). On failure the kit's
  // shader object has printed the driver's log with its "... Shader error: " prefix. The same
  // source twice keeps the linked program, so tests may vary only uniforms cheaply.
  bool Build(const std::string& fragmentSource);

  // Float texture on `unit`, filtered and clamped like every framework target.
  void SetTexture(const std::string& sampler, unsigned unit, const FloatImage& image);
  void SetFloat(const std::string& name, float v) { floats_[name] = {v}; }
  void SetVec2(const std::string& name, float x, float y) { floats_[name] = {x, y}; }
  void SetVec4(const std::string& name, Rgba v) { floats_[name] = {v[0], v[1], v[2], v[3]}; }
  void SetInt(const std::string& name, int v) { ints_[name] = v; }

  // Draws every pixel of a width x height target once. Unless set, maxUV is (1, 1) and
  // resolution the target size. An empty image when nothing is built or the target fails.
  FloatImage Run(int width, int height);

 private:
  struct Input {
    std::unique_ptr<gpu::RenderTarget> target;
    unsigned unit = 0;
  };
  void SetUniforms(int width, int height);

  ffglex::FFGLShader shader_;
  ffglex::FFGLScreenQuad quad_;
  std::string source_;
  std::map<std::string, Input> inputs_;
  std::map<std::string, std::vector<float>> floats_;
  std::map<std::string, int> ints_;
};

}  // namespace vyr::test
