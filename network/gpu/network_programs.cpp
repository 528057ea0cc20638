/*
 * Builds the fragment programs of the network's steps by joining embedded GLSL pieces after a
 * version line and OUTPUTS / WEIGHT_VECTORS defines, choosing the pieces by the key's kind.
 * ProgramKeyOf folds keys so steps that would compile identical text share one key, and the key's
 * ordering lets it index an ordered container. Build compiles a key's text, records its uniform
 * locations once, and fixes sampler units and the weight block binding on the program itself.
 */
#include "network/gpu/network_programs.h"

#include <tuple>

#include "glsl/kConvFS.h"
#include "glsl/kDepthToSpaceFS.h"
#include "glsl/kDepthwiseFS.h"
#include "glsl/kElementwiseFS.h"
#include "glsl/kGatherFS.h"
#include "glsl/kMaxPoolFS.h"
#include "glsl/kMeanFS.h"
#include "glsl/kNetworkCommonGLSL.h"
#include "glsl/kNetworkPassVS.h"
#include "glsl/kNetworkResultGLSL.h"
#include "glsl/kNetworkSourceGLSL.h"
#include "glsl/kNetworkWindowGLSL.h"
#include "glsl/kStretchFS.h"

namespace vyr::network {

bool ProgramKey::operator<(const ProgramKey& o) const {
  // Compares kind first, then outputs, then weightVectors, giving the strict weak order an ordered
  // container needs.
  return std::tie(kind, outputs, weightVectors) < std::tie(o.kind, o.outputs, o.weightVectors);
}

ProgramKey ProgramKeyOf(StepKind kind, int outputs, int weightVectors) {
  // Unweighted kinds get 0 weight vectors, so Mean with 4 outputs and 300 or 500 vectors both map
  // to {Mean, 4, 0}, one compile instead of two.
  const bool weighted = kind == StepKind::Conv || kind == StepKind::TransposeConv || kind == StepKind::Depthwise;
  return {kind == StepKind::TransposeConv ? StepKind::Conv : kind, outputs, weighted ? weightVectors : 0};
}

std::string NetworkVertexText() { return glsl::kNetworkPassVS; }

std::string NetworkFragmentText(const ProgramKey& key) {
  // The version directive has to come first in GLSL text, and the defines must precede every piece
  // that uses them.
  std::string text = "#version 410 core\n";
  auto define = [&](const char* name, int value) {
    text += "#define " + std::string(name) + " " + std::to_string(value) + "\n";
  };
  define("OUTPUTS", key.outputs);
  // Left undefined when 0, so kinds without weights declare no uniform block.
  if (key.weightVectors > 0) define("WEIGHT_VECTORS", key.weightVectors);
  text += glsl::kNetworkCommonGLSL;
  switch (key.kind) {
    case StepKind::Stretch:
      text += glsl::kStretchFS;
      break;
    case StepKind::Conv:
    // ProgramKeyOf never yields TransposeConv, but the case composes the same text as Conv.
    case StepKind::TransposeConv:
      text += glsl::kNetworkSourceGLSL;
      text += glsl::kNetworkResultGLSL;
      text += glsl::kConvFS;
      text += glsl::kNetworkWindowGLSL;
      break;
    case StepKind::Depthwise:
      text += glsl::kNetworkResultGLSL;
      text += glsl::kDepthwiseFS;
      text += glsl::kNetworkWindowGLSL;
      break;
    case StepKind::Mean:
      text += glsl::kNetworkSourceGLSL;
      text += glsl::kNetworkResultGLSL;
      text += glsl::kMeanFS;
      break;
    case StepKind::Elementwise:
      text += glsl::kNetworkResultGLSL;
      text += glsl::kElementwiseFS;
      break;
    case StepKind::DepthToSpace:
      text += glsl::kNetworkResultGLSL;
      text += glsl::kDepthToSpaceFS;
      break;
    case StepKind::MaxPool:
      text += glsl::kNetworkResultGLSL;
      text += glsl::kMaxPoolFS;
      break;
    // Gather, like Stretch, takes neither the source nor the result piece.
    case StepKind::Gather:
      text += glsl::kGatherFS;
      break;
  }
  return text;
}

bool NetworkProgram::Build(const ProgramKey& key) {
  // On a failed compile this returns before touching locations_, so they keep their earlier
  // values.
  if (!shader_.Compile(NetworkVertexText(), NetworkFragmentText(key))) return false;
  GLuint program = shader_.GetGLID();
  auto at = [&](const char* name) { return glGetUniformLocation(program, name); };
  // glGetUniformLocation returns -1 for a name the variant lacks or the linker dropped; callers
  // must skip those.
  locations_.outputSize = at("outputSize");
  locations_.flipRows = at("flipRows");
  locations_.firstSlice = at("firstSlice");
  locations_.activationLoops = at("activationLoops");
  locations_.residualLoops = at("residualLoops");
  locations_.sourceSize = at("sourceSize");
  locations_.gateSize = at("gateSize");
  locations_.addendSize = at("addendSize");
  locations_.gateLoops = at("gateLoops");
  locations_.addendLoops = at("addendLoops");
  locations_.kernelSize = at("kernelSize");
  locations_.stride = at("stride");
  locations_.padBefore = at("padBefore");
  locations_.visible = at("visible");
  locations_.channels = at("channels");
  locations_.divisor = at("divisor");
  locations_.outputLayers = at("outputLayers");
  locations_.sourceLayers = at("sourceLayers");
  locations_.gateLayers = at("gateLayers");
  locations_.addendLayers = at("addendLayers");
  locations_.firstInput = at("firstInput");
  locations_.inputLayers = at("inputLayers");
  locations_.partialLoops = at("partialLoops");
  locations_.pieceShapes = at("pieceShapes");
  locations_.axis = at("axis");
  locations_.blocks = at("blocks");
  locations_.firstLayers = at("firstLayers");
  // Sampler units and the block binding are the program's own state: the same for every
  // instance sharing it, so setting them again is harmless.
  const std::pair<const char*, GLint> units[] = {{"source", kSourceUnit},   {"picture", kSourceUnit},
                                                 {"gate", kGateUnit},       {"addend", kAddendUnit},
                                                 {"residual", kResidualUnit}, {"partial", kPartialUnit}};
  // Both "source" and "picture" take unit 0, since a variant declares at most one of them;
  // glProgramUniform1i sets the value without binding the program.
  for (const auto& [name, unit] : units) {
    GLint location = at(name);
    if (location >= 0) glProgramUniform1i(program, location, unit);
  }
  GLuint block = glGetUniformBlockIndex(program, "Weights");
  // Variants without weights have no such block, giving GL_INVALID_INDEX.
  if (block != GL_INVALID_INDEX) glUniformBlockBinding(program, block, kWeightsBinding);
  return true;
}

}  // namespace vyr::network
