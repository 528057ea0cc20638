#pragma once
// How a step's layers split into draws within what the context allows, and the weight
// vectors each draw's program reads from its uniform block. Plain C++, no GL.
#include <cstddef>
#include <limits>
#include <string>
#include <vector>

#include "framework/gpu/gl_limits.h"
#include "network/gpu/network_plan.h"

namespace vyr::network {

// The largest uniform block a program declares, in vec4s (64 KB); smaller where the
// context's blocks are.
constexpr int kLargestWeightBlock = 4096;

// Texture units a draw reads: the source (or the picture), the gate, the addend, the
// residual, the partial sums of the draw before.
constexpr int kDrawTextureUnits = 5;

// What one draw may use.
struct DrawCapacity {
  int weightVectors = kLargestWeightBlock;  // vec4s in a draw's uniform block
  int outputs = 8;                          // layers a draw writes at once
  // A tensor deeper than an array texture may be is stored in parts of this many layers
  // (the last may hold fewer): a multiple of eight, so that no draw's layers straddle two.
  int partLayers = std::numeric_limits<int>::max();
};

// The parts a tensor of `layers` layers is stored in.
int PartCount(int layers, const DrawCapacity& capacity);

// The capacity the limits give; false, with the reason, when they are below what any draw
// needs (the units it reads, four targets, the block binding, eight array layers).
bool CapacityOf(const gpu::GLLimits& limits, DrawCapacity* capacity, std::string* error);

// What a step's split depends on.
struct StepExtent {
  StepKind kind = StepKind::Elementwise;
  int layers = 1;         // output layers
  int sourceLayers = 1;   // of the source; a convolution sums them
  int taps = 1;           // of the filter; 1 for a transposed convolution, run as a 1x1 one
  bool oneTarget = false; // writes the one-channel output texture
  int gateLayers = 0, addendLayers = 0, residualLayers = 0;  // 0: the step reads none
  int channels = 4;       // of the output
  int blocks = 1;         // a depth-to-space's output pixels per source pixel
};
// `pictureSlot`: the slot written into a one-channel picture texture, -1 for none.
StepExtent ExtentOf(const Graph& graph, const Plan& plan, const Step& step, int pictureSlot);

struct DrawSlices {
  int first = 0;    // first output layer
  int count = 0;    // layers written
  int outputs = 0;  // layers the draw's program computes (its variant), count of them stored
  // The source layers the draw sums (a convolution's; the others read all). When one output
  // layer's weights do not fit a block, its source is summed in several draws: each after
  // the first adds the partial sums the one before left, only the last finishes the layer
  // (activation, residual).
  int firstInput = 0, inputs = 0;
  bool continues = false, finishes = true;
  // The blocks of output pixels a depth-to-space writes, [firstBlock, endBlock): each block
  // reads its own source channels, so a source stored in parts gives each part its blocks'
  // own draw.
  int firstBlock = 0, endBlock = 1;
  // The part of each tensor the draw reads and writes: all of its layers lie in that one.
  struct Parts {
    int source = 0, gate = 0, addend = 0, residual = 0, output = 0;
  };
  Parts parts = {};
};

// The draws of a step and the program variant of each. Each variant costs the software
// rasteriser a compile of a second or so, so there are few: a convolution computes 8 or 4
// layers at once (1 for a single one), every other kind 4, the stretch and a one-channel
// output 1. A convolution whose weights for 8 do not fit a block computes 4; when those do
// not fit either it splits its source, never across parts. Empty, with the reason, when one
// input layer's weights alone do not fit, or a draw would read two parts of a tensor (a
// reshape or concatenation of one stored in parts).
std::vector<DrawSlices> SplitLayers(const StepExtent& step, const DrawCapacity& capacity, std::string* error);

// The weight vectors a draw of `outputs` layers over `inputs` source layers reads.
int WeightVectors(const StepExtent& step, int outputs, int inputs);

// A draw of the plan: which step, which layers.
struct PlannedDraw {
  size_t step = 0;
  DrawSlices slices;
};

// Every draw of `plan` in order, and the capacity they were split for; `pictureSlot` as for
// ExtentOf. False, with the reason, when the plan cannot run within `limits` (a tensor larger
// than a texture may be, a layer whose weights fit no block, a draw that would straddle parts).
bool PlanDraws(const Graph& graph, const Plan& plan, const gpu::GLLimits& limits, int pictureSlot,
               DrawCapacity* capacity, std::vector<PlannedDraw>* draws, std::string* error);

// The weight vectors of one draw of a Conv, TransposeConv or Depthwise step (x, y, z, w
// of each vec4 in order); empty for the other kinds.
std::vector<float> PackWeights(const Graph& graph, const Step& step, const Shape& source, const DrawSlices& draw);

}  // namespace vyr::network
