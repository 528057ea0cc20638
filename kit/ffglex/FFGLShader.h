#pragma once
// The kit's program object. Compiles through the program sharing table, so program
// objects on one GL context with identical sources share one linked program.
// Move-only; holds its reference to the shared program from Compile until FreeGLResources
// or destruction, both with the compiling context current.
#include <GL/glew.h>

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "kit/ffglex/FFGLObject.h"
#include "kit/ffglex/FFGLProgramSharingTable.h"
#include "kit/ffglex/FFGLProgramText.h"
#include "kit/ffglex/FFGLShaderLog.h"

namespace ffglex {

class FFGLShader {
 public:
  FFGLShader() = default;
  FFGLShader(FFGLShader&&) = default;
  FFGLShader& operator=(FFGLShader&&) = default;
  FFGLShader(const FFGLShader&) = delete;
  FFGLShader& operator=(const FFGLShader&) = delete;

  // Releases what was held, then takes a shared program or compiles and links a new one.
  // Compile errors go to the debugger output and standard output ("Vertex Shader error: ",
  // "Geometry Shader error: ", "Fragment Shader error: " + driver log). False on failure.
  bool Compile(const std::string& vertexShader, const std::string& fragmentShader);
  bool Compile(const ProgramText& text) { return Compile(text.vertex, text.fragment); }
  // Geometry and fragment sources may be empty; the fragment source only when varyings
  // are captured (interleaved transform feedback).
  bool Compile(const std::string& vertexShader, const std::string& geometryShader,
               const std::string& fragmentShader, const std::vector<std::string>& transformFeedbackVaryings);

  // Fragment compile errors of the following compiles name, after each driver line, where
  // that line of the fragment source came from. An empty namer turns this off.
  void SetFragmentLineNamer(SourceLineNamer namer) { fragmentLines_ = std::move(namer); }

  bool IsReady() const { return GetGLID() != 0; }
  GLuint GetGLID() const { return shared_.Program(); }

  // Uniform setters by name; they work whether or not the program is current. A name the
  // program does not declare is ignored. Locations are cached per object.
  void Set(const char* name, float value);
  void Set(const char* name, float x, float y);
  void Set(const char* name, float x, float y, float z, float w);
  void Set(const char* name, int value);
  // Location of a uniform, -1 when the program has none of that name (or is not ready).
  GLint FindUniform(const char* name);

  // Drops the shared program reference (the last holder deletes it). Needs the compiling
  // context current.
  void FreeGLResources();

  // For tests: reference count of the shared entry held, 0 when none.
  int SharedReferenceCount() const;

 private:
  // Appends the compiled stage to `shaders`; false (reported) when it does not compile.
  bool CompileStage(GLenum stage, const std::string& source, std::vector<GLShaderObject>& shaders);
  void ReportError(GLenum stage, const std::string& log);

  SharedProgramReference shared_;
  std::unordered_map<std::string, GLint> uniformLocations_;
  SourceLineNamer fragmentLines_;
};

}  // namespace ffglex
