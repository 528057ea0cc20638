#include "kit/ffglqs/FFGLPlugin.h"

#include <algorithm>
#include <cstring>

#include "kit/ffglex/FFGLScopedBindings.h"
#include "platform/platform.h"

namespace ffglqs {

namespace {

constexpr char kFragmentHeader[] =
    "#version 410 core\n"
    "out vec4 fragColor;\n"
    "uniform vec2 resolution;\n"
    "uniform float time;\n"
    "uniform float deltaTime;\n"
    "uniform int frame;\n"
    "uniform float bpm;\n"
    "uniform float phase;\n";

int CountLines(const char* text) { return int(std::count(text, text + std::strlen(text), '\n')); }

}  // namespace

Plugin::Plugin() : hostClock_(vyr::platform::WallClockNanoseconds()) {}

FFResult Plugin::InitGL(const FFGLViewportStruct& viewport) {
  shader_.SetFragmentLineNamer(NameFragmentLines(fragmentCodeLines_));
  const bool ready = shader_.Compile(GetVertexShaderCode(), BuildFragmentSource(fragmentShaderCode_)) &&
                     quad_.Initialise() && Init() != FF_FAIL;
  if (!ready) {
    DeInitGL();
    return FF_FAIL;
  }
  SetViewport(viewport);
  return FF_SUCCESS;
}

FFResult Plugin::DeInitGL() {
  shader_.FreeGLResources();
  quad_.Release();
  Clean();
  return FF_SUCCESS;
}

FFResult Plugin::ProcessOpenGL(ProcessOpenGLStruct& frame) {
  hostClock_.Update(DemoClockOn(), GetHostTime().Seconds(), vyr::platform::WallClockNanoseconds());
  ffglex::ScopedShaderBinding program(shader_.GetGLID());
  SendDefaultUniforms(shader_);
  SendParams(shader_);
  Update();
  const FFResult result = Render(frame);
  for (const auto& param : GetParams()) param->EndFrame();
  program.EndScope();
  return result;
}

void Plugin::SendDefaultUniforms(ffglex::FFGLShader& shader) const {
  const FFGLViewportStruct& viewport = GetViewport();
  shader.Set("resolution", float(viewport.width), float(viewport.height));
  shader.Set("time", hostClock_.Time());
  shader.Set("deltaTime", hostClock_.DeltaTime());
  shader.Set("frame", hostClock_.Frame());
  shader.Set("bpm", GetBpm());
  shader.Set("phase", GetBarPhase());
}

void Plugin::SendParams(ffglex::FFGLShader& shader) const {
  for (const auto& param : GetParams()) shader.Set(param->GetName().c_str(), param->GetValue());
}

std::string Plugin::BuildFragmentSource(const std::string& code) const {
  std::string source = kFragmentHeader;
  source += GetInputDeclarations();
  for (const auto& param : GetParams()) source += "uniform float " + param->GetName() + ";\n";
  source += code;
  return source;
}

ffglex::SourceLineNamer Plugin::NameFragmentLines(ffglex::SourceLineNamer codeLines) const {
  const int headerLines = CountLines(kFragmentHeader);
  const int inputLines = CountLines(GetInputDeclarations());
  const int parameterLines = int(GetParams().size());
  return [=](int line) -> std::string {
    if (line <= 0) return {};
    if (line <= headerLines) return "kit header line " + std::to_string(line);
    line -= headerLines;
    if (line <= inputLines) return "effect inputs line " + std::to_string(line);
    line -= inputLines;
    if (line <= parameterLines) return "parameter uniforms line " + std::to_string(line);
    line -= parameterLines;
    return codeLines ? codeLines(line) : "fragment code line " + std::to_string(line);
  };
}

}  // namespace ffglqs
