/*
 * Builds and drives the quick-start plugin's single main program. InitGL compiles the vertex code
 * with a fragment text made of a fixed header, the effect's input declarations, one float uniform
 * per parameter and the effect's code. ProcessOpenGL then advances the clock, sends the host
 * uniforms and parameter values, and runs the Update and Render hooks. Uniform locations are
 * cached per program name and are forgotten by DeInitGL.
 */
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

// Counts newline characters, so a text whose every line ends in '\n', as the header's do, gives
// exactly its line count.
int CountLines(const char* text) { return int(std::count(text, text + std::strlen(text), '\n')); }

}  // namespace

Plugin::Plugin() : hostClock_(vyr::platform::WallClockNanoseconds()) {}

FFResult Plugin::InitGL(const FFGLViewportStruct& viewport) {
  // Textures made here, with or without data, must not read from a host's pixel buffer.
  const ffglex::ScopedPixelBuffersUnbound pixelBuffers;
  // The namer is in place before Compile runs, so it is there when this compile reports errors.
  shader_.SetFragmentLineNamer(NameFragmentLines(fragmentCodeLines_));
  // Short-circuits: Init runs only once the program compiled and the quad exists, so Init may rely
  // on both.
  const bool ready = shader_.Compile(MainProgramText()) &&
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
  // Forgetting the cached locations forces a fresh lookup after the next compile, even if GL hands
  // the new program the same name.
  shaderLocations_ = HostUniformLocations();
  quad_.Release();
  Clean();
  return FF_SUCCESS;
}

FFResult Plugin::ProcessOpenGL(ProcessOpenGLStruct& frame) {
  hostClock_.Update(DemoClockOn(), GetHostTime().Seconds(), vyr::platform::WallClockNanoseconds());
  // The state contract: no program is current when the host calls.
  ffglex::ScopedShaderBinding program(shader_.GetGLID(), 0);
  SendHostUniforms(shader_, shaderLocations_);
  Update();
  const FFResult result = Render(frame);
  // Triggers go back to 0 only after Render, so a press reaches exactly this frame's uniforms.
  for (const auto& param : GetParams()) param->EndFrame();
  program.EndScope();
  return result;
}

void Plugin::SendHostUniforms(ffglex::FFGLShader& shader, HostUniformLocations& locations) const {
  const GLuint program = shader.GetGLID();
  if (program == 0) return;
  const auto& params = GetParams();
  // A different program name invalidates every cached location. The parameter list is rebuilt in
  // GetParams order, so entry i belongs to params[i].
  if (locations.program != program) {
    locations.program = program;
    locations.resolution = shader.FindUniform("resolution");
    locations.time = shader.FindUniform("time");
    locations.deltaTime = shader.FindUniform("deltaTime");
    locations.frame = shader.FindUniform("frame");
    locations.bpm = shader.FindUniform("bpm");
    locations.phase = shader.FindUniform("phase");
    locations.params.clear();
    for (const auto& param : params) locations.params.push_back(shader.FindUniform(param->GetName().c_str()));
  }
  // GL ignores location -1: a uniform the program does not declare.
  const FFGLViewportStruct& viewport = GetViewport();
  glProgramUniform2f(program, locations.resolution, float(viewport.width), float(viewport.height));
  glProgramUniform1f(program, locations.time, hostClock_.Time());
  glProgramUniform1f(program, locations.deltaTime, hostClock_.DeltaTime());
  glProgramUniform1i(program, locations.frame, hostClock_.Frame());
  glProgramUniform1f(program, locations.bpm, GetBpm());
  glProgramUniform1f(program, locations.phase, GetBarPhase());
  for (size_t i = 0; i < params.size(); ++i) glProgramUniform1f(program, locations.params[i], params[i]->GetValue());
}

ffglex::ProgramText Plugin::MainProgramText() const {
  return {"main", GetVertexShaderCode(), BuildFragmentSource(fragmentShaderCode_)};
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
    // Line numbers start at 1; zero or a negative line gets an empty name.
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
