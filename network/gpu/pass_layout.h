#pragma once
// How a step's output layers split into draws, and the weight vectors each draw's program
// reads from its uniform block. Plain C++, no GL.
#include <vector>

#include "network/gpu/network_plan.h"

namespace vyr::network {

// Layers a program writes at once; each count is one program variant, so there are few.
constexpr int kOutputVariants[] = {1, 4, 6, 8};
// The uniform block every weighted program declares, in vec4s (64 KB, the smallest
// maximum drivers give).
constexpr int kWeightVectors = 4096;

struct DrawSlices {
  int first = 0;    // first output layer
  int count = 0;    // layers written
  int outputs = 0;  // the program variant: layers computed, count of them stored
};

// Draws over `layers` output layers: as few as the largest variant allows, evenly filled.
std::vector<DrawSlices> SplitLayers(int layers);

// The weight vectors of one draw of a Conv, TransposeConv or Depthwise step (x, y, z, w
// of each vec4 in order); empty for the other kinds.
std::vector<float> PackWeights(const Graph& graph, const Step& step, const Shape& source, const DrawSlices& draw);

}  // namespace vyr::network
