#pragma once
// The quick-start plugin: parameters declared in the constructor, one main program built
// from a generated fragment header and the plugin's fragment code, and a frame routine that
// advances the host-uniform clock, sends the host uniforms and every parameter to the main
// program and calls the plugin's hooks. Construction makes no GL call.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kit/FFGLPlugin.h"
#include "kit/ffglex/FFGLScreenQuad.h"
#include "kit/ffglex/FFGLShader.h"
#include "kit/ffglqs/FFGLHostClock.h"
#include "kit/ffglqs/FFGLParams.h"

namespace ffglqs {

// Where one program keeps the host uniforms and the parameter uniforms (-1: not declared),
// found on the first send to it and again when its program name changed, so a frame sends
// values without looking a name up.
struct HostUniformLocations {
  GLuint program = 0;  // the program they were found in; 0 before the first send
  GLint resolution = -1;
  GLint time = -1;
  GLint deltaTime = -1;
  GLint frame = -1;
  GLint bpm = -1;
  GLint phase = -1;
  std::vector<GLint> params;  // in parameter order
};

class Plugin : public CFFGLPlugin {
 public:
  ~Plugin() override = default;

  // Compiles the main program, creates the screen quad and calls Init; on any failure
  // releases what was made (DeInitGL, which runs Clean) and fails. The viewport is stored
  // only after Init succeeded.
  FFResult InitGL(const FFGLViewportStruct& viewport) override;
  // Releases the main program and the quad, then calls Clean.
  FFResult DeInitGL() override;
  // Clock update, main program bound, host uniforms and parameters sent, Update, Render,
  // triggers reset, program unbound. Returns Render's result.
  FFResult ProcessOpenGL(ProcessOpenGLStruct& frame) override;

  // Host uniforms (time, deltaTime, frame, resolution = viewport size, bpm, phase) and one
  // float uniform per parameter, for any program built by BuildFragmentSource; `locations`
  // belongs to the caller, who forgets it (resets it) when it releases the program.
  void SendHostUniforms(ffglex::FFGLShader& shader, HostUniformLocations& locations) const;

  // Fragment header + input declarations + one "uniform float <name>;" per parameter +
  // `code`: exactly how the main program's fragment text is built.
  std::string BuildFragmentSource(const std::string& code) const;
  // Names the lines of a BuildFragmentSource text for compile errors: the kit's own as
  // "kit header line 3", "effect inputs line 1" or "parameter uniforms line 12", those of
  // `code` through `codeLines` (as "fragment code line 40" without one).
  ffglex::SourceLineNamer NameFragmentLines(ffglex::SourceLineNamer codeLines) const;
  virtual const char* GetVertexShaderCode() const = 0;
  // The main program exactly as InitGL compiles it, labelled "main".
  ffglex::ProgramText MainProgramText() const;

  const std::string& GetFragmentShader() const { return fragmentShaderCode_; }

 protected:
  Plugin();

  // Per-instance GL setup after the main program and quad exist; FF_FAIL fails the
  // instantiation.
  virtual FFResult Init() { return FF_SUCCESS; }
  virtual void Update() {}
  virtual FFResult Render(const ProcessOpenGLStruct& frame) = 0;
  // Releases every GL object Init or Render made; runs on de-instantiation and after a
  // failed instantiation, so it must cope with a partial Init.
  virtual void Clean() {}

  // Appends a parameter; the host sees parameters in the order they were added.
  void AddParam(std::shared_ptr<Param> param) { AddParamObject(std::move(param)); }
  // `codeLines` names the lines of `code` in compile errors (see NameFragmentLines).
  void SetFragmentShader(std::string code, ffglex::SourceLineNamer codeLines = {}) {
    fragmentShaderCode_ = std::move(code);
    fragmentCodeLines_ = std::move(codeLines);
  }
  // Declarations between the header and the parameter uniforms (the effect's inputs).
  virtual const char* GetInputDeclarations() const = 0;

  ffglex::FFGLShader& GetShader() { return shader_; }
  ffglex::FFGLScreenQuad& GetScreenQuad() { return quad_; }

 private:
  std::string fragmentShaderCode_;
  ffglex::SourceLineNamer fragmentCodeLines_;
  ffglex::FFGLShader shader_;
  HostUniformLocations shaderLocations_;
  ffglex::FFGLScreenQuad quad_;
  HostUniformClock hostClock_;
};

}  // namespace ffglqs
