#pragma once
// Shape shared by every internal pass: a unit owns one program built from the pass vertex
// shader and its fragment shader. Init() compiles it (through the program sharing table,
// so instances on one context share it); Clean() releases it; Run() draws one full-screen
// pass with every input, target and uniform value given explicitly, and leaves GL state as
// it found it (framebuffers, viewport, program, texture units).
#include "glsl/kPassVS.h"
#include "kit/ffglex/FFGLShader.h"

namespace vyr::passes {

class PassUnit {
 public:
  bool IsReady() const { return shader_.IsReady(); }
  void Clean() { shader_.FreeGLResources(); }

 protected:
  bool CompileWith(const char* fragmentShader) { return shader_.Compile(glsl::kPassVS, fragmentShader); }

  ffglex::FFGLShader shader_;
};

}  // namespace vyr::passes
