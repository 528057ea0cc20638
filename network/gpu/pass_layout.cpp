#include "network/gpu/pass_layout.h"

#include <algorithm>
#include <cstddef>

namespace vyr::network {

namespace {

bool IsConvolution(StepKind kind) { return kind == StepKind::Conv || kind == StepKind::TransposeConv; }

// The part holding layers lo to hi of a tensor of `layers`, each clamped to its last as the
// programs read them; -1 when they lie in two.
int PartHolding(int lo, int hi, int layers, int partLayers) {
  if (layers < 1) return 0;  // a tensor the step does not read
  lo = std::min(lo, layers - 1);
  hi = std::min(hi, layers - 1);
  return lo / partLayers == hi / partLayers ? lo / partLayers : -1;
}

// The part of the source that block `block` of a depth-to-space draw reads: channels from
// block * C on, those of the output layers the draw computes.
int DepthToSpaceSourcePart(const StepExtent& step, const DrawSlices& draw, int block, int partLayers) {
  const int c = step.channels;
  const int lo = (block * c + std::min(4 * draw.first, c - 1)) / 4;
  const int hi = (block * c + std::min(4 * (draw.first + draw.outputs) - 1, c - 1)) / 4;
  return PartHolding(lo, hi, step.sourceLayers, partLayers);
}

// Sets the part of every tensor the draw touches but a depth-to-space's source; false when
// its layers of one lie in two parts.
bool PlaceInParts(const StepExtent& step, int partLayers, DrawSlices* draw) {
  DrawSlices::Parts& parts = draw->parts;
  const int lo = draw->first, hi = draw->first + draw->outputs - 1;
  parts.output = PartHolding(lo, hi, step.layers, partLayers);
  parts.residual = PartHolding(lo, hi, step.residualLayers, partLayers);
  // A convolution reads its share of the source layers; the others the layers they write.
  const bool convolution = IsConvolution(step.kind);
  const int readLo = convolution ? draw->firstInput : lo;
  const int readHi = convolution ? draw->firstInput + draw->inputs - 1 : hi;
  if (step.kind != StepKind::DepthToSpace) parts.source = PartHolding(readLo, readHi, step.sourceLayers, partLayers);
  parts.gate = PartHolding(readLo, readHi, step.gateLayers, partLayers);
  parts.addend = PartHolding(readLo, readHi, step.addendLayers, partLayers);
  // A gather reads each channel wherever its piece holds it.
  if (step.kind == StepKind::Gather) {
    for (int layers : {step.layers, step.sourceLayers, step.gateLayers, step.addendLayers, step.residualLayers}) {
      if (layers > partLayers) return false;
    }
  }
  return std::min({parts.source, parts.gate, parts.addend, parts.residual, parts.output}) >= 0;
}

}  // namespace

int PartCount(int layers, const DrawCapacity& capacity) {
  return layers / capacity.partLayers + (layers % capacity.partLayers > 0 ? 1 : 0);
}

bool CapacityOf(const gpu::GLLimits& limits, DrawCapacity* capacity, std::string* error) {
  const int targets = std::min(limits.drawBuffers, limits.colorAttachments);
  if (targets < 4 || limits.textureUnits < kDrawTextureUnits || limits.uniformBufferBindings < 1 ||
      limits.fragmentUniformBlocks < 1 || limits.uniformBlockBytes < 16 * 16 || limits.arrayTextureLayers < 8) {
    *error = "the GL context allows less than a network draw needs (four targets, five texture units, a uniform "
             "block, eight array layers)";
    return false;
  }
  capacity->outputs = targets >= 8 ? 8 : 4;
  capacity->weightVectors = std::min(limits.uniformBlockBytes / 16, kLargestWeightBlock);
  capacity->partLayers = limits.arrayTextureLayers / 8 * 8;
  return true;
}

StepExtent ExtentOf(const Graph& graph, const Plan& plan, const Step& step, int pictureSlot) {
  StepExtent extent;
  extent.kind = step.kind;
  const Shape& out = plan.slots[size_t(step.output)];
  extent.layers = SliceCount(out.c);
  extent.channels = out.c;
  extent.oneTarget = step.output == pictureSlot;
  auto layersOf = [&](int slot) { return slot >= 0 ? SliceCount(plan.slots[size_t(slot)].c) : 0; };
  if (step.source >= 0) extent.sourceLayers = layersOf(step.source);
  extent.gateLayers = layersOf(step.gate);
  extent.addendLayers = layersOf(step.addend);
  extent.residualLayers = layersOf(step.residual);
  if (step.kind == StepKind::DepthToSpace) extent.blocks = step.kernelW * step.kernelH;
  // A transposed convolution runs as a 1x1 one.
  if (step.filter >= 0 && step.kind != StepKind::TransposeConv) {
    const Shape& f = graph.tensors[size_t(step.filter)].shape;
    extent.taps = f.h * f.w;
  }
  return extent;
}

int WeightVectors(const StepExtent& step, int outputs, int inputs) {
  if (IsConvolution(step.kind)) return outputs + step.taps * inputs * outputs * 4;
  if (step.kind == StepKind::Depthwise) return outputs + step.taps * outputs;
  return 0;
}

namespace {

// The draws of a step before parts are placed: output layers in groups, a convolution's
// source in shares, each share within one part of the source.
bool GroupLayers(const StepExtent& step, const DrawCapacity& capacity, std::vector<DrawSlices>* split,
                 std::string* error) {
  const int layers = step.layers;
  const int all = step.sourceLayers;
  if (step.kind == StepKind::Stretch || (step.kind == StepKind::DepthToSpace && layers == 1) ||
      (step.oneTarget && !IsConvolution(step.kind) && step.kind != StepKind::Depthwise)) {
    split->push_back({0, 1, 1, 0, all});
    return true;
  }
  // Only a convolution reads each input layer for every output layer: the others gain
  // nothing from computing eight at once. Four with the whole source beat eight that
  // must split it.
  const bool convolution = IsConvolution(step.kind);
  int most = convolution ? capacity.outputs : 4;
  if (most > 4 && WeightVectors(step, most, all) > capacity.weightVectors) most = 4;
  for (int first = 0; first < layers; first += most) {
    const int count = std::min(layers - first, most);
    int outputs = count > 4 ? 8 : 4;
    // One layer alone: the transposed convolution's four taps of one channel.
    if (count == 1 && layers == 1 && (convolution || step.oneTarget)) outputs = 1;
    int perDraw = all;
    if (convolution) {
      perDraw = (capacity.weightVectors - outputs) / (step.taps * outputs * 4);
    } else if (WeightVectors(step, outputs, all) > capacity.weightVectors) {
      perDraw = 0;
    }
    if (perDraw < 1) {
      *error = "the weights of one layer do not fit a uniform block of " +
               std::to_string(capacity.weightVectors * 16) + " bytes";
      return false;
    }
    if (!convolution) {
      split->push_back({first, count, outputs, 0, all});
      continue;
    }
    // Equal shares of each part of the source: the draws of a split source cost alike.
    for (int begin = 0, end = 0; begin < all; begin = end) {
      end = all - begin > capacity.partLayers ? begin + capacity.partLayers : all;
      const int draws = (end - begin + perDraw - 1) / perDraw;
      const int share = (end - begin + draws - 1) / draws;
      for (int input = begin; input < end; input += share) {
        DrawSlices draw{first, count, outputs, input, std::min(share, end - input)};
        draw.continues = input > 0;
        draw.finishes = input + draw.inputs >= all;
        split->push_back(draw);
      }
    }
  }
  return true;
}

}  // namespace

std::vector<DrawSlices> SplitLayers(const StepExtent& step, const DrawCapacity& capacity, std::string* error) {
  std::vector<DrawSlices> grouped;
  if (!GroupLayers(step, capacity, &grouped, error)) return {};
  const std::string straddles = "a draw would read two parts of a tensor deeper than an array texture may be (" +
                                std::to_string(capacity.partLayers) + " layers)";
  std::vector<DrawSlices> split;
  for (DrawSlices draw : grouped) {
    if (!PlaceInParts(step, capacity.partLayers, &draw)) {
      *error = straddles;
      return {};
    }
    if (step.kind != StepKind::DepthToSpace) {
      split.push_back(draw);
      continue;
    }
    // The blocks whose channels one part of the source holds, a draw for each run of them.
    for (int block = 0; block < step.blocks;) {
      draw.firstBlock = block;
      draw.parts.source = DepthToSpaceSourcePart(step, draw, block, capacity.partLayers);
      if (draw.parts.source < 0) {
        *error = straddles;
        return {};
      }
      while (block < step.blocks && DepthToSpaceSourcePart(step, draw, block, capacity.partLayers) == draw.parts.source)
        ++block;
      draw.endBlock = block;
      split.push_back(draw);
    }
  }
  return split;
}

bool PlanDraws(const Graph& graph, const Plan& plan, const gpu::GLLimits& limits, int pictureSlot,
               DrawCapacity* capacity, std::vector<PlannedDraw>* draws, std::string* error) {
  draws->clear();
  if (!CapacityOf(limits, capacity, error)) return false;
  for (const Shape& slot : plan.slots) {
    // Stored sizes are never powers of two: one more than the tensor's at most.
    if (slot.w + 1 > limits.textureSize || slot.h + 1 > limits.textureSize) {
      *error = "a tensor of " + std::to_string(slot.w) + "x" + std::to_string(slot.h) +
               " is larger than the GL context's textures may be";
      return false;
    }
  }
  for (size_t i = 0; i < plan.steps.size(); ++i) {
    const std::vector<DrawSlices> split = SplitLayers(ExtentOf(graph, plan, plan.steps[i], pictureSlot), *capacity, error);
    if (split.empty()) return false;
    for (const DrawSlices& slices : split) draws->push_back(PlannedDraw{i, slices});
  }
  return true;
}

std::vector<float> PackWeights(const Graph& graph, const Step& step, const Shape& source, const DrawSlices& draw) {
  if (step.kind != StepKind::Conv && step.kind != StepKind::TransposeConv && step.kind != StepKind::Depthwise)
    return {};
  const Tensor& filter = graph.tensors[step.filter];
  const Shape& f = filter.shape;
  const int V = draw.outputs;
  const int taps = f.h * f.w;
  // A draw that continues a split sum starts from the partial sums, not the bias.
  auto biasOf = [&](int channel) {
    return step.bias >= 0 && !draw.continues ? graph.tensors[step.bias].values[size_t(channel)] : 0.0f;
  };
  std::vector<float> packed;
  auto vec4At = [&](size_t index) { return packed.begin() + std::ptrdiff_t(index * 4); };
  if (step.kind == StepKind::Depthwise) {
    const int channels = f.c;
    packed.assign(size_t(V + taps * V) * 4, 0.0f);
    for (int o = 0; o < draw.count; ++o) {
      for (int k = 0; k < 4; ++k) {
        int c = 4 * (draw.first + o) + k;
        if (c >= channels) continue;
        vec4At(size_t(o))[k] = biasOf(c);
        for (int t = 0; t < taps; ++t) vec4At(size_t(V + t * V + o))[k] = filter.values[size_t(t * channels + c)];
      }
    }
    return packed;
  }
  // Filters are [O, KH, KW, I]; column j of a draw's matrix holds input channel 4s + j's
  // weights to the four output channels of one layer. A transposed convolution runs as a
  // 1x1 one whose output channel (ky * KW + kx) * O + o is tap (ky, kx) of channel o.
  const bool transposed = step.kind == StepKind::TransposeConv;
  const int outChannels = transposed ? f.n * taps : f.n, inChannels = f.c;
  auto weight = [&](int oc, int t, int ic) {
    if (transposed) return filter.values[size_t(((oc % f.n) * taps + oc / f.n) * inChannels + ic)];
    return filter.values[size_t((oc * taps + t) * inChannels + ic)];
  };
  auto biasOfOutput = [&](int oc) { return biasOf(transposed ? oc % f.n : oc); };
  const int packedTaps = transposed ? 1 : taps;
  const int layers = draw.inputs > 0 ? draw.inputs : SliceCount(source.c);
  packed.assign(size_t(V + packedTaps * layers * V * 4) * 4, 0.0f);
  for (int o = 0; o < draw.count; ++o) {
    for (int r = 0; r < 4; ++r) {
      int oc = 4 * (draw.first + o) + r;
      if (oc >= outChannels) continue;
      vec4At(size_t(o))[r] = biasOfOutput(oc);
      for (int t = 0; t < packedTaps; ++t) {
        for (int s = 0; s < layers; ++s) {
          size_t matrix = size_t(V + ((t * layers + s) * V + o) * 4);
          for (int j = 0; j < 4; ++j) {
            int ic = 4 * (draw.firstInput + s) + j;
            if (ic >= inChannels) continue;
            vec4At(matrix + size_t(j))[r] = weight(oc, t, ic);
          }
        }
      }
    }
  }
  return packed;
}

}  // namespace vyr::network
