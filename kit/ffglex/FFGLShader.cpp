#include "kit/ffglex/FFGLShader.h"

#include <cstdio>
#include <cstring>

#include "kit/ffglex/FFGLProgramSharingTable.h"
#include "platform/platform.h"

namespace ffglex {

bool FFGLShader::Compile(const std::string& vertexShader, const std::string& fragmentShader) {
  return Compile(vertexShader, std::string(), fragmentShader, {});
}

bool FFGLShader::Compile(const std::string& vertexShader, const std::string& geometryShader,
                         const std::string& fragmentShader,
                         const std::vector<std::string>& transformFeedbackVaryings) {
  if (vertexShader.empty() || (fragmentShader.empty() && transformFeedbackVaryings.empty())) return false;
  FreeGLResources();

  std::string lookupText =
      ProgramSharingTable::LookupText(vertexShader, geometryShader, fragmentShader, transformFeedbackVaryings);
  vyr::platform::GLContextHandle context = vyr::platform::CurrentGLContext();
  if (SharedProgram* hit = ProgramSharingTable::Acquire(context, lookupText)) {
    shared_ = hit;
    program_ = ProgramSharingTable::ProgramOf(hit);
    uniformLocations_.clear();
    return true;
  }

  GLuint shader = 0;
  if (!CompileStage(GL_VERTEX_SHADER, vertexShader, &shader)) return false;
  if (!geometryShader.empty() && !CompileStage(GL_GEOMETRY_SHADER, geometryShader, &shader)) return false;
  if (!fragmentShader.empty() && !CompileStage(GL_FRAGMENT_SHADER, fragmentShader, &shader)) return false;

  program_ = glCreateProgram();
  if (program_ == 0) {
    FreeGLResources();
    return false;
  }
  for (GLuint s : shaders_) glAttachShader(program_, s);
  if (!transformFeedbackVaryings.empty()) {
    std::vector<const char*> names;
    for (const std::string& name : transformFeedbackVaryings) names.push_back(name.c_str());
    glTransformFeedbackVaryings(program_, GLsizei(names.size()), names.data(), GL_INTERLEAVED_ATTRIBS);
  }
  glLinkProgram(program_);
  GLint linked = GL_FALSE;
  glGetProgramiv(program_, GL_LINK_STATUS, &linked);
  if (linked != GL_TRUE) {
    GLint length = 0;
    glGetProgramiv(program_, GL_INFO_LOG_LENGTH, &length);
    std::string log(size_t(length > 0 ? length : 0), '\0');
    if (length > 0) glGetProgramInfoLog(program_, length, nullptr, log.data());
    log.resize(std::strlen(log.c_str()));
    ReportError(GL_FRAGMENT_SHADER, log);
    FreeGLResources();
    return false;
  }

  for (GLuint s : shaders_) {
    glDetachShader(program_, s);
    glDeleteShader(s);
  }
  shaders_.clear();
  shared_ = ProgramSharingTable::Add(context, std::move(lookupText), program_);
  uniformLocations_.clear();
  return true;
}

bool FFGLShader::CompileStage(GLenum stage, const std::string& source, GLuint* shader) {
  *shader = glCreateShader(stage);
  if (*shader == 0) {
    FreeGLResources();
    return false;
  }
  shaders_.push_back(*shader);
  const char* text = source.c_str();
  glShaderSource(*shader, 1, &text, nullptr);
  glCompileShader(*shader);
  GLint compiled = GL_FALSE;
  glGetShaderiv(*shader, GL_COMPILE_STATUS, &compiled);
  if (compiled == GL_TRUE) return true;
  GLint length = 0;
  glGetShaderiv(*shader, GL_INFO_LOG_LENGTH, &length);
  std::string log(size_t(length > 0 ? length : 0), '\0');
  if (length > 0) glGetShaderInfoLog(*shader, length, nullptr, log.data());
  log.resize(std::strlen(log.c_str()));
  ReportError(stage, log);
  FreeGLResources();
  return false;
}

void FFGLShader::ReportError(GLenum stage, const std::string& log) {
  const char* prefix = stage == GL_VERTEX_SHADER     ? "Vertex Shader error: "
                       : stage == GL_GEOMETRY_SHADER ? "Geometry Shader error: "
                                                     : "Fragment Shader error: ";
  std::string message =
      prefix + (stage == GL_FRAGMENT_SHADER && fragmentLines_ ? AnnotateShaderLog(log, fragmentLines_) : log);
  if (message.empty() || message.back() != '\n') message += '\n';
  vyr::platform::DebuggerOutput(message.c_str());
  std::fputs(message.c_str(), stdout);
  std::fflush(stdout);
}

GLint FFGLShader::FindUniform(const char* name) {
  if (program_ == 0) return -1;
  auto found = uniformLocations_.find(name);
  if (found != uniformLocations_.end()) return found->second;
  GLint location = glGetUniformLocation(program_, name);
  uniformLocations_.emplace(name, location);
  return location;
}

void FFGLShader::Set(const char* name, float value) {
  GLint location = FindUniform(name);
  if (location >= 0) glProgramUniform1f(program_, location, value);
}

void FFGLShader::Set(const char* name, float x, float y) {
  GLint location = FindUniform(name);
  if (location >= 0) glProgramUniform2f(program_, location, x, y);
}

void FFGLShader::Set(const char* name, float x, float y, float z, float w) {
  GLint location = FindUniform(name);
  if (location >= 0) glProgramUniform4f(program_, location, x, y, z, w);
}

void FFGLShader::Set(const char* name, int value) {
  GLint location = FindUniform(name);
  if (location >= 0) glProgramUniform1i(program_, location, value);
}

void FFGLShader::FreeGLResources() {
  if (shared_) {
    ProgramSharingTable::Release(shared_);
    shared_ = nullptr;
  } else if (program_ != 0 && glIsProgram(program_)) {
    glDeleteProgram(program_);
  }
  program_ = 0;
  for (GLuint s : shaders_) glDeleteShader(s);
  shaders_.clear();
  uniformLocations_.clear();
}

int FFGLShader::SharedReferenceCount() const { return ProgramSharingTable::ReferenceCount(shared_); }

}  // namespace ffglex
