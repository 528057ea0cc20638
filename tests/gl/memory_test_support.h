#pragma once
// Support of the memory-pass tests: a bare kit effect that gives them the real effect vertex
// shader and the kit's host-uniform senders (it declares the light-body plugin's parameters,
// which the common library reads, and extras), and texture read-back.
#include <GL/glew.h>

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
    SendHostUniforms(program, locations);
  }

  std::string Vertex() const { return GetVertexShaderCode(); }
  mutable int sends = 0;
  mutable ffglqs::HostUniformLocations locations;
};

// Level 0 of a texture as RGBA floats, rows bottom first.
inline std::vector<float> ReadTexture(GLuint texture, int width, int height) {
  std::vector<float> texels(size_t(width) * size_t(height) * 4);
  glBindTexture(GL_TEXTURE_2D, texture);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, texels.data());
  glBindTexture(GL_TEXTURE_2D, 0);
  return texels;
}

}  // namespace vyr::test
