#include "tests/support/glsl_runner.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>

#include "framework/glsl/program_libraries.h"
#include "kit/ffglqs/FFGLEffect.h"
#include "kit/ffglqs/FFGLParams.h"

namespace vyr::test {

namespace {

// The effect's vertex stage, with the quad made from gl_VertexID so no buffer is needed.
constexpr const char* kVertexSource = R"glsl(#version 410 core
uniform vec2 maxUV;
out vec2 i_uv;
void main() {
  vec2 uv = vec2(gl_VertexID & 1, gl_VertexID >> 1);
  i_uv = uv * maxUV;
  gl_Position = vec4(uv * 2.0 - 1.0, 0.0, 1.0);
}
)glsl";

// Holds a parameter list so the kit's own fragment-source builder (header, effect inputs, one
// uniform per parameter) puts the same text in front of a composed program as in the plugin.
class ParameterListEffect : public ffglqs::Effect {
 public:
  explicit ParameterListEffect(const std::vector<std::string>& names) {
    for (const std::string& name : names) AddParam(std::make_shared<ffglqs::ParamRange>(name, 0.0f, 1.0f, 0.0f));
  }
};

GLuint CompileStage(GLenum stage, const std::string& source, std::string* log) {
  GLuint shader = glCreateShader(stage);
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok != GL_TRUE) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    std::string text(static_cast<size_t>(length > 0 ? length : 1), '\0');
    glGetShaderInfoLog(shader, length, nullptr, text.data());
    *log += (stage == GL_VERTEX_SHADER ? "vertex: " : "fragment: ") + text;
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

FloatImage::FloatImage(int w, int h, Rgba fill) : width(w), height(h) {
  rgba.reserve(static_cast<size_t>(w) * h * 4);
  for (int i = 0; i < w * h; ++i) rgba.insert(rgba.end(), fill.begin(), fill.end());
}

Rgba FloatImage::At(int x, int y) const {
  size_t i = (static_cast<size_t>(y) * width + x) * 4;
  return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

void FloatImage::Set(int x, int y, Rgba value) {
  size_t i = (static_cast<size_t>(y) * width + x) * 4;
  for (int c = 0; c < 4; ++c) rgba[i + c] = value[c];
}

FloatImage CaseRow(const std::vector<Rgba>& cases) {
  FloatImage image(static_cast<int>(cases.size()), 1);
  for (size_t i = 0; i < cases.size(); ++i) image.Set(static_cast<int>(i), 0, cases[i]);
  return image;
}

const std::vector<std::string>& LumiveilParameterNames() {
  static const std::vector<std::string> names = {
      "Palette", "Glow", "Trail", "Depth", "Detail", "Stars", "Bg", "Cycle", "Volume_3D", "Mix",
      "Motion_Mode", "Motion", "Motion_Sens", "Motion_Decay", "Studio_3D", "Debris", "Collide",
      "Ground", "Material", "Edge_Smooth", "Inertia", "Scope", "Mask_Source", "Luma_Key",
      "Render_Scale"};
  return names;
}

std::string MainProgramSource(std::string_view look, const compose::ComposeFeatures& features,
                              const std::vector<std::string>& parameterNames) {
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

bool ValidateFragmentWithGlslang(const std::string& source, std::string* log) {
  const std::string validator = VYR_GLSLANG_VALIDATOR;
  if (validator.empty() || validator.find("NOTFOUND") != std::string::npos) {
    *log = "glslangValidator was not found when the build was configured";
    return false;
  }
  char path[] = "/tmp/vyr_glslang_XXXXXX.frag";
  int fd = mkstemps(path, 5);
  if (fd < 0) {
    *log = "cannot create a temporary file";
    return false;
  }
  close(fd);
  std::ofstream(path) << source;
  std::string command = "'" + validator + "' -S frag '" + path + "' 2>&1";
  log->clear();
  FILE* pipe = popen(command.c_str(), "r");
  int status = -1;
  if (pipe) {
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe)) *log += buffer;
    status = pclose(pipe);
  }
  std::remove(path);
  return status == 0;
}

GlslRunner::~GlslRunner() {
  for (auto& entry : textures_) glDeleteTextures(1, &entry.second.name);
  if (program_) glDeleteProgram(program_);
}

bool GlslRunner::Build(const std::string& fragmentSource) {
  log_.clear();
  if (program_ && fragmentSource == source_) return true;
  GLuint vs = CompileStage(GL_VERTEX_SHADER, kVertexSource, &log_);
  GLuint fs = CompileStage(GL_FRAGMENT_SHADER, fragmentSource, &log_);
  if (!vs || !fs) {
    glDeleteShader(vs);
    glDeleteShader(fs);
    return false;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok != GL_TRUE) {
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::string text(static_cast<size_t>(length > 0 ? length : 1), '\0');
    glGetProgramInfoLog(program, length, nullptr, text.data());
    log_ += "link: " + text;
    glDeleteProgram(program);
    return false;
  }
  if (program_) glDeleteProgram(program_);
  program_ = program;
  source_ = fragmentSource;
  return true;
}

void GlslRunner::SetTexture(const std::string& sampler, int unit, const FloatImage& image, bool linear) {
  Texture& texture = textures_[sampler];
  if (!texture.name) glGenTextures(1, &texture.name);
  texture.unit = unit;
  GLint previous = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
  glBindTexture(GL_TEXTURE_2D, texture.name);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, image.width, image.height, 0, GL_RGBA, GL_FLOAT,
               image.rgba.data());
  GLint filter = linear ? GL_LINEAR : GL_NEAREST;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
}

void GlslRunner::ApplyUniforms(int width, int height) {
  if (!floats_.count("maxUV")) glUniform2f(glGetUniformLocation(program_, "maxUV"), 1.0f, 1.0f);
  if (!floats_.count("resolution")) {
    glUniform2f(glGetUniformLocation(program_, "resolution"), float(width), float(height));
  }
  for (const auto& [name, v] : floats_) {
    GLint location = glGetUniformLocation(program_, name.c_str());
    switch (v.size()) {
      case 1: glUniform1f(location, v[0]); break;
      case 2: glUniform2f(location, v[0], v[1]); break;
      default: glUniform4f(location, v[0], v[1], v[2], v[3]); break;
    }
  }
  for (const auto& [name, v] : ints_) glUniform1i(glGetUniformLocation(program_, name.c_str()), v);
  for (const auto& [name, texture] : textures_) {
    glUniform1i(glGetUniformLocation(program_, name.c_str()), texture.unit);
  }
}

FloatImage GlslRunner::Run(int width, int height) {
  FloatImage result(width, height);
  if (!program_) return result;

  GLint previousFbo = 0, previousProgram = 0, previousActive = 0, previousVao = 0;
  GLint previousViewport[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previousFbo);
  glGetIntegerv(GL_CURRENT_PROGRAM, &previousProgram);
  glGetIntegerv(GL_ACTIVE_TEXTURE, &previousActive);
  glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &previousVao);
  glGetIntegerv(GL_VIEWPORT, previousViewport);

  GLuint target = 0, fbo = 0, vao = 0;
  glGenVertexArrays(1, &vao);
  glGenTextures(1, &target);
  glBindTexture(GL_TEXTURE_2D, target);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, width, height, 0, GL_RGBA, GL_FLOAT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glBindTexture(GL_TEXTURE_2D, 0);
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);

  glUseProgram(program_);
  ApplyUniforms(width, height);
  for (const auto& entry : textures_) {
    glActiveTexture(GL_TEXTURE0 + entry.second.unit);
    glBindTexture(GL_TEXTURE_2D, entry.second.name);
  }
  glViewport(0, 0, width, height);
  glBindVertexArray(vao);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_FLOAT, result.rgba.data());

  for (const auto& entry : textures_) {
    glActiveTexture(GL_TEXTURE0 + entry.second.unit);
    glBindTexture(GL_TEXTURE_2D, 0);
  }
  glActiveTexture(static_cast<GLenum>(previousActive));
  glBindVertexArray(static_cast<GLuint>(previousVao));
  glUseProgram(static_cast<GLuint>(previousProgram));
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previousFbo));
  glViewport(previousViewport[0], previousViewport[1], previousViewport[2], previousViewport[3]);
  glDeleteVertexArrays(1, &vao);
  glDeleteFramebuffers(1, &fbo);
  glDeleteTextures(1, &target);
  return result;
}

}  // namespace vyr::test
