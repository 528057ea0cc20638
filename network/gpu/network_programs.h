#pragma once
// The fragment programs of the network: one per kind of step and per number of layers
// written at once, built through the kit's program sharing so every instance on a context
// uses the same linked programs. Uniform locations are looked up once, at Build.
#include <GL/glew.h>

#include <string>

#include "kit/ffglex/FFGLShader.h"
#include "network/gpu/network_plan.h"

namespace vyr::network {

struct ProgramKey {
  StepKind kind = StepKind::Elementwise;
  int outputs = 1;
  int weightVectors = 0;  // the size of its uniform block; 0 for kinds without weights
  bool operator<(const ProgramKey& o) const;
};

// The program a draw of a `kind` step computing `outputs` layers runs, its weights in blocks
// of `weightVectors`: a transposed convolution runs the Conv program.
ProgramKey ProgramKeyOf(StepKind kind, int outputs, int weightVectors);

// The vertex and fragment texts of a variant (composed from the embedded pieces).
std::string NetworkVertexText();
std::string NetworkFragmentText(const ProgramKey& key);

// Texture units: the source (or the picture), the gate, the addend, the residual, the
// partial sums of a split source (kDrawTextureUnits of them).
enum NetworkUnit : GLuint { kSourceUnit = 0, kGateUnit = 1, kAddendUnit = 2, kResidualUnit = 3, kPartialUnit = 4 };
// Uniform block binding of the weights.
constexpr GLuint kWeightsBinding = 0;

class NetworkProgram {
 public:
  NetworkProgram() = default;
  NetworkProgram(const NetworkProgram&) = delete;
  NetworkProgram& operator=(const NetworkProgram&) = delete;

  bool Build(const ProgramKey& key);
  GLuint Name() const { return shader_.GetGLID(); }

  // Uniform locations, -1 where the variant has none.
  struct Locations {
    GLint outputSize = -1, flipRows = -1, firstSlice = -1, activationLoops = -1, residualLoops = -1;
    GLint sourceSize = -1, gateSize = -1, addendSize = -1, gateLoops = -1, addendLoops = -1;
    GLint kernelSize = -1, stride = -1, padBefore = -1, visible = -1, channels = -1, divisor = -1;
    GLint outputLayers = -1, sourceLayers = -1, gateLayers = -1, addendLayers = -1;
    GLint firstInput = -1, inputLayers = -1, partialLoops = -1;
    GLint pieceShapes = -1, axis = -1, blocks = -1, firstLayers = -1;
  };
  const Locations& Uniforms() const { return locations_; }

 private:
  ffglex::FFGLShader shader_;
  Locations locations_;
};

}  // namespace vyr::network
