#pragma once
// Shape shared by every internal pass: a unit owns one program of a program list (the
// passes' own, or a list of a layer above). Init() compiles it (through the program sharing
// table, so instances on one context share it); Clean() releases it; Run() draws one full-screen
// pass with every input, target and uniform value given explicitly, and leaves GL state as
// it found it (framebuffers, viewport, program, texture units).
#include "framework/passes/pass_programs.h"
#include "kit/ffglex/FFGLShader.h"

namespace vyr::passes {

class PassUnit {
 public:
  bool IsReady() const { return shader_.IsReady(); }
  void Clean() { shader_.FreeGLResources(); }

 protected:
  bool CompileWith(PassProgram program) { return CompileWith(PassProgramText(program)); }
  bool CompileWith(const ffglex::ProgramText& text) { return shader_.Compile(text); }

  ffglex::FFGLShader shader_;
};

// A unit compiled on first use (during a frame, not by Init): a failed compile is not
// retried until Clean(), so a broken driver costs one attempt, not one per frame.
class FirstUsePassUnit : public PassUnit {
 public:
  void Clean() {
    PassUnit::Clean();
    failed_ = false;
  }

 protected:
  // True when the program is ready, compiling it now if no attempt has failed.
  bool CompileOnFirstUse(PassProgram program) { return CompileOnFirstUse(PassProgramText(program)); }
  bool CompileOnFirstUse(const ffglex::ProgramText& text) {
    if (IsReady()) return true;
    if (failed_) return false;
    failed_ = !CompileWith(text);
    return !failed_;
  }

 private:
  bool failed_ = false;
};

}  // namespace vyr::passes
