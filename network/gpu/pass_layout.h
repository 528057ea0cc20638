#pragma once
// How a step's output layers split into draws, and the weight vectors each draw's program
// reads from its uniform block. Plain C++, no GL.
#include <vector>

#include "network/gpu/network_plan.h"

namespace vyr::network {

// The uniform block every weighted program declares, in vec4s (64 KB, the smallest
// maximum drivers give).
constexpr int kWeightVectors = 4096;

struct DrawSlices {
  int first = 0;    // first output layer
  int count = 0;    // layers written
  int outputs = 0;  // layers the draw's program computes (its variant), count of them stored
};

// The draws of a step and the program variant of each. Each variant costs the software
// rasteriser a compile of a second or so, so there are few: 4 or 8 layers at once (the
// mean only 8; the stretch, and a depth-to-space writing one layer, 1).
std::vector<DrawSlices> SplitLayers(StepKind kind, int layers);

// The weight vectors of one draw of a Conv, TransposeConv or Depthwise step (x, y, z, w
// of each vec4 in order); empty for the other kinds.
std::vector<float> PackWeights(const Graph& graph, const Step& step, const Shape& source, const DrawSlices& draw);

}  // namespace vyr::network
