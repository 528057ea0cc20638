#pragma once
// The texts of one program as it is compiled: what FFGLShader::Compile takes, and what the
// tests put through the reference front end.
#include <string>

namespace ffglex {

struct ProgramText {
  std::string label;  // names the program in test output
  std::string vertex;
  std::string fragment;
};

}  // namespace ffglex
