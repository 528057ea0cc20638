#include "network/gpu/pass_layout.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace vyr::network {

std::vector<DrawSlices> SplitLayers(StepKind kind, int layers) {
  if (kind == StepKind::Stretch || (kind == StepKind::DepthToSpace && layers == 1)) return {{0, 1, 1}};
  std::vector<DrawSlices> split;
  for (int first = 0; first < layers; first += 8) {
    int count = std::min(layers - first, 8);
    split.push_back(DrawSlices{first, count, count <= 4 && kind != StepKind::Mean ? 4 : 8});
  }
  return split;
}

std::vector<float> PackWeights(const Graph& graph, const Step& step, const Shape& source, const DrawSlices& draw) {
  if (step.kind != StepKind::Conv && step.kind != StepKind::TransposeConv && step.kind != StepKind::Depthwise)
    return {};
  const Tensor& filter = graph.tensors[step.filter];
  const Shape& f = filter.shape;
  const int V = draw.outputs;
  const int taps = f.h * f.w;
  auto biasOf = [&](int channel) {
    return step.bias >= 0 ? graph.tensors[step.bias].values[size_t(channel)] : 0.0f;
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
  const int layers = SliceCount(source.c);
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
            int ic = 4 * s + j;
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
