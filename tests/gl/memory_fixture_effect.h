#pragma once
// A bare kit effect that gives memory-pass tests the real effect vertex shader, the real
// fragment header with parameter uniforms, and the kit's host-uniform senders. It declares
// the light-body plugin's parameters (the common library reads the framework's) and extras.
#include <memory>
#include <string>
#include <vector>

#include "framework/passes/memory_inputs.h"
#include "kit/ffglqs/FFGLEffect.h"
#include "kit/ffglqs/FFGLParams.h"
#include "tests/support/glsl_runner.h"

namespace vyr::test {

class MemoryFixtureEffect : public ffglqs::Effect, public passes::HostUniformSender {
 public:
  explicit MemoryFixtureEffect(const std::vector<std::string>& extraParameters = {}) {
    for (const auto& name : LumiveilParameterNames()) AddParam(std::make_shared<ffglqs::ParamRange>(name, 0.0f, 100.0f, 0.0f));
    for (const auto& name : extraParameters) AddParam(std::make_shared<ffglqs::ParamRange>(name, 0.0f, 100.0f, 0.0f));
  }

  void SendTo(ffglex::FFGLShader& program) const override {
    ++sends;
    SendDefaultUniforms(program);
    SendParams(program);
  }

  std::string Vertex() const { return GetVertexShaderCode(); }
  mutable int sends = 0;
};

}  // namespace vyr::test
