/*
 * Compiles programs through the sharing table. Compile builds a lookup text from all sources and
 * varyings and takes a matching entry for the current context if one exists. Otherwise it compiles
 * each stage, links, and adds the new program to the table. The object then holds only a
 * reference: GetGLID reads the program name through it, and uniform locations stay cached by name
 * until FreeGLResources. Compile and link failures go to the debugger and standard output, with
 * fragment logs annotated when a line namer is set.
 */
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
  // A vertex source is required, and a missing fragment source is accepted only when varyings are
  // captured; rejected input returns false while the object still holds its earlier program.
  if (vertexShader.empty() || (fragmentShader.empty() && transformFeedbackVaryings.empty())) return false;
  // Drops the old reference and cached locations before the lookup, so any failure after this
  // point leaves the object not ready.
  FreeGLResources();

  std::string lookupText =
      ProgramSharingTable::LookupText(vertexShader, geometryShader, fragmentShader, transformFeedbackVaryings);
  vyr::platform::GLContextHandle context = vyr::platform::CurrentGLContext();
  // A hit has already gained its reference inside Acquire; wrapping it hands that reference to
  // shared_ without adding another.
  if (SharedProgram* hit = ProgramSharingTable::Acquire(context, lookupText)) {
    shared_ = SharedProgramReference(hit);
    return true;
  }

  std::vector<GLShaderObject> shaders;
  // Stages compile in the order vertex, geometry, fragment; the first that fails is reported and
  // stops the rest.
  if (!CompileStage(GL_VERTEX_SHADER, vertexShader, shaders)) return false;
  if (!geometryShader.empty() && !CompileStage(GL_GEOMETRY_SHADER, geometryShader, shaders)) return false;
  if (!fragmentShader.empty() && !CompileStage(GL_FRAGMENT_SHADER, fragmentShader, shaders)) return false;

  GLProgram program = GLProgram::Make();
  if (!program) return false;
  for (const GLShaderObject& s : shaders) glAttachShader(program.Name(), s.Name());
  if (!transformFeedbackVaryings.empty()) {
    std::vector<const char*> names;
    for (const std::string& name : transformFeedbackVaryings) names.push_back(name.c_str());
    // Must come before glLinkProgram, since varyings take effect at link time; the pointers refer
    // to the caller's strings, which outlive this call.
    glTransformFeedbackVaryings(program.Name(), GLsizei(names.size()), names.data(), GL_INTERLEAVED_ATTRIBS);
  }
  glLinkProgram(program.Name());
  GLint linked = GL_FALSE;
  glGetProgramiv(program.Name(), GL_LINK_STATUS, &linked);
  if (linked != GL_TRUE) {
    GLint length = 0;
    glGetProgramiv(program.Name(), GL_INFO_LOG_LENGTH, &length);
    // The buffer is sized from the reported length, then cut at the first null so the terminator
    // the driver writes is not kept.
    std::string log(size_t(length > 0 ? length : 0), '\0');
    if (length > 0) glGetProgramInfoLog(program.Name(), length, nullptr, log.data());
    log.resize(std::strlen(log.c_str()));
    // Link failures are reported under the fragment prefix, so they also get the fragment line
    // annotation when a namer is set.
    ReportError(GL_FRAGMENT_SHADER, log);
    return false;
  }

  // Detached after a successful link; in GL a shader object still attached to a program stays
  // alive after it is deleted.
  for (const GLShaderObject& s : shaders) glDetachShader(program.Name(), s.Name());
  // Add starts the entry at one reference, and shared_ now holds it; the lookup text is moved
  // because it is not needed here again.
  shared_ = SharedProgramReference(ProgramSharingTable::Add(context, std::move(lookupText), std::move(program)));
  return true;
}

bool FFGLShader::CompileStage(GLenum stage, const std::string& source, std::vector<GLShaderObject>& shaders) {
  GLShaderObject shader(glCreateShader(stage));
  if (!shader) return false;
  const char* text = source.c_str();
  glShaderSource(shader.Name(), 1, &text, nullptr);
  glCompileShader(shader.Name());
  GLint compiled = GL_FALSE;
  glGetShaderiv(shader.Name(), GL_COMPILE_STATUS, &compiled);
  if (compiled == GL_TRUE) {
    shaders.push_back(std::move(shader));
    return true;
  }
  GLint length = 0;
  glGetShaderiv(shader.Name(), GL_INFO_LOG_LENGTH, &length);
  std::string log(size_t(length > 0 ? length : 0), '\0');
  if (length > 0) glGetShaderInfoLog(shader.Name(), length, nullptr, log.data());
  log.resize(std::strlen(log.c_str()));
  ReportError(stage, log);
  return false;
}

void FFGLShader::ReportError(GLenum stage, const std::string& log) {
  const char* prefix = stage == GL_VERTEX_SHADER     ? "Vertex Shader error: "
                       : stage == GL_GEOMETRY_SHADER ? "Geometry Shader error: "
                                                     : "Fragment Shader error: ";
  std::string message =
      prefix + (stage == GL_FRAGMENT_SHADER && fragmentLines_ ? AnnotateShaderLog(log, fragmentLines_) : log);
  // Ensures one trailing newline so consecutive reports do not run together; an empty log still
  // yields the prefix alone on its line.
  if (message.empty() || message.back() != '\n') message += '\n';
  vyr::platform::DebuggerOutput(message.c_str());
  std::fputs(message.c_str(), stdout);
  std::fflush(stdout);
}

GLint FFGLShader::FindUniform(const char* name) {
  const GLuint program = GetGLID();
  if (program == 0) return -1;
  // Misses are cached too: a name the program lacks is stored as -1 and is not queried again until
  // FreeGLResources clears the map.
  auto found = uniformLocations_.find(name);
  if (found != uniformLocations_.end()) return found->second;
  GLint location = glGetUniformLocation(program, name);
  uniformLocations_.emplace(name, location);
  return location;
}

void FFGLShader::Set(const char* name, float value) {
  GLint location = FindUniform(name);
  // glProgramUniform writes to the program directly, so no program needs to be bound.
  if (location >= 0) glProgramUniform1f(GetGLID(), location, value);
}

void FFGLShader::Set(const char* name, float x, float y) {
  GLint location = FindUniform(name);
  if (location >= 0) glProgramUniform2f(GetGLID(), location, x, y);
}

void FFGLShader::Set(const char* name, float x, float y, float z, float w) {
  GLint location = FindUniform(name);
  if (location >= 0) glProgramUniform4f(GetGLID(), location, x, y, z, w);
}

void FFGLShader::Set(const char* name, int value) {
  GLint location = FindUniform(name);
  if (location >= 0) glProgramUniform1i(GetGLID(), location, value);
}

void FFGLShader::FreeGLResources() {
  shared_.Reset();
  uniformLocations_.clear();
}

// 0 when no entry is held, because ReferenceCount returns 0 for null.
int FFGLShader::SharedReferenceCount() const { return ProgramSharingTable::ReferenceCount(shared_.Entry()); }

}  // namespace ffglex
