#include "tests/support/network_reference.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace vyr::test::reference {
namespace {

using network::OpKind;

float& Ref(Tensor& t, int y, int x, int c) { return t.values[(size_t(y) * t.shape.w + x) * t.shape.c + c]; }

// Filter element in the [O, KH, KW, I] layout (depthwise: O = 1, I = channels).
float FilterAt(const Tensor& f, int o, int ky, int kx, int i) {
  return f.values[((size_t(o) * f.shape.h + ky) * f.shape.w + kx) * f.shape.c + i];
}

int OutExtent(Padding padding, int in, int kernel, int stride) {
  return padding == Padding::Same ? (in + stride - 1) / stride : (in - kernel) / stride + 1;
}

template <typename Spatial>
Tensor SpatialFilter(const Tensor& x, const Tensor& filter, int outC, int strideH, int strideW, Padding padding,
                     Spatial sum) {
  const Shape in = x.shape;
  const int kh = filter.shape.h, kw = filter.shape.w;
  Tensor out = ZeroTensor({1, OutExtent(padding, in.h, kh, strideH), OutExtent(padding, in.w, kw, strideW), outC});
  const int padTop = PaddingBefore(padding, in.h, out.shape.h, kh, strideH);
  const int padLeft = PaddingBefore(padding, in.w, out.shape.w, kw, strideW);
  for (int y = 0; y < out.shape.h; ++y) {
    for (int x0 = 0; x0 < out.shape.w; ++x0) {
      for (int o = 0; o < outC; ++o) {
        float total = 0;
        for (int ky = 0; ky < kh; ++ky) {
          const int sy = y * strideH + ky - padTop;
          if (sy < 0 || sy >= in.h) continue;  // padding reads zeros
          for (int kx = 0; kx < kw; ++kx) {
            const int sx = x0 * strideW + kx - padLeft;
            if (sx < 0 || sx >= in.w) continue;
            total += sum(sy, sx, ky, kx, o);
          }
        }
        Ref(out, y, x0, o) = total;
      }
    }
  }
  return out;
}

template <typename Function>
Tensor Map(const Tensor& x, Function f) {
  Tensor out = ZeroTensor(x.shape);
  std::transform(x.values.begin(), x.values.end(), out.values.begin(), f);
  return out;
}

template <typename Function>
Tensor Broadcast(const Tensor& a, const Tensor& b, Function f) {
  const bool aIsVector = a.shape.h * a.shape.w == 1;
  const bool bIsVector = b.shape.h * b.shape.w == 1;
  assert(a.shape.c == b.shape.c && (a.shape == b.shape || aIsVector || bIsVector));
  Tensor out = ZeroTensor(aIsVector ? b.shape : a.shape);
  for (int y = 0; y < out.shape.h; ++y) {
    for (int x = 0; x < out.shape.w; ++x) {
      for (int c = 0; c < out.shape.c; ++c) {
        Ref(out, y, x, c) = f(aIsVector ? At(a, 0, 0, c) : At(a, y, x, c), bIsVector ? At(b, 0, 0, c) : At(b, y, x, c));
      }
    }
  }
  return out;
}

// Source coordinate and the two taps of one output row or column.
struct Taps {
  int first, second;
  float weight;  // of the second tap
};

Taps ResizeTaps(int out, int inExtent, int outExtent, bool alignCorners, bool halfPixelCenters) {
  const float scale = alignCorners && outExtent > 1 ? float(inExtent - 1) / float(outExtent - 1)
                                                    : float(inExtent) / float(outExtent);
  const float source = halfPixelCenters ? (float(out) + 0.5f) * scale - 0.5f : float(out) * scale;
  const float floor = std::floor(source);
  const int base = int(floor);
  return {std::clamp(base, 0, inExtent - 1), std::clamp(base + 1, 0, inExtent - 1), source - floor};
}

}  // namespace

Tensor ZeroTensor(const Shape& shape) {
  Tensor t;
  t.shape = shape;
  t.values.assign(size_t(shape.Count()), 0.0f);
  return t;
}

float At(const Tensor& t, int y, int x, int c) { return t.values[(size_t(y) * t.shape.w + x) * t.shape.c + c]; }

int PaddingBefore(Padding padding, int in, int out, int kernel, int stride) {
  if (padding == Padding::Valid) return 0;
  return std::max((out - 1) * stride + kernel - in, 0) / 2;
}

Tensor Conv2D(const Tensor& x, const Tensor& filter, const Tensor& bias, int strideH, int strideW, Padding padding) {
  const int channels = x.shape.c;
  Tensor out = SpatialFilter(x, filter, filter.shape.n, strideH, strideW, padding, [&](int sy, int sx, int ky, int kx, int o) {
    float total = 0;
    for (int i = 0; i < channels; ++i) total += At(x, sy, sx, i) * FilterAt(filter, o, ky, kx, i);
    return total;
  });
  for (size_t i = 0; i < out.values.size(); ++i) out.values[i] += bias.values[i % bias.values.size()];
  return out;
}

Tensor DepthwiseConv2D(const Tensor& x, const Tensor& filter, const Tensor& bias, int strideH, int strideW,
                       Padding padding) {
  Tensor out = SpatialFilter(x, filter, x.shape.c, strideH, strideW, padding, [&](int sy, int sx, int ky, int kx, int c) {
    return At(x, sy, sx, c) * FilterAt(filter, 0, ky, kx, c);
  });
  for (size_t i = 0; i < out.values.size(); ++i) out.values[i] += bias.values[i % bias.values.size()];
  return out;
}

Tensor TransposeConvBias(const Tensor& x, const Tensor& filter, const Tensor& bias, int strideH, int strideW,
                         Padding padding) {
  const Shape in = x.shape;
  const int kh = filter.shape.h, kw = filter.shape.w, outC = filter.shape.n;
  const int outH = padding == Padding::Same ? in.h * strideH : (in.h - 1) * strideH + kh;
  const int outW = padding == Padding::Same ? in.w * strideW : (in.w - 1) * strideW + kw;
  // The transposed convolution scatters each input pixel over a kernel-sized block,
  // shifted by the padding the forward convolution would have had.
  const int padTop = PaddingBefore(padding, outH, in.h, kh, strideH);
  const int padLeft = PaddingBefore(padding, outW, in.w, kw, strideW);
  Tensor out = ZeroTensor({1, outH, outW, outC});
  for (int y = 0; y < in.h; ++y) {
    for (int x0 = 0; x0 < in.w; ++x0) {
      for (int ky = 0; ky < kh; ++ky) {
        const int oy = y * strideH + ky - padTop;
        if (oy < 0 || oy >= outH) continue;
        for (int kx = 0; kx < kw; ++kx) {
          const int ox = x0 * strideW + kx - padLeft;
          if (ox < 0 || ox >= outW) continue;
          for (int o = 0; o < outC; ++o) {
            float total = 0;
            for (int i = 0; i < in.c; ++i) total += At(x, y, x0, i) * FilterAt(filter, o, ky, kx, i);
            Ref(out, oy, ox, o) += total;
          }
        }
      }
    }
  }
  for (size_t i = 0; i < out.values.size(); ++i) out.values[i] += bias.values[i % outC];
  return out;
}

Tensor Relu(const Tensor& x) {
  return Map(x, [](float v) { return std::max(v, 0.0f); });
}

Tensor HardSwish(const Tensor& x) {
  return Map(x, [](float v) { return v * std::min(std::max(v + 3.0f, 0.0f), 6.0f) / 6.0f; });
}

Tensor Logistic(const Tensor& x) {
  return Map(x, [](float v) { return 1.0f / (1.0f + std::exp(-v)); });
}

Tensor GlobalAverage(const Tensor& x) {
  Tensor out = ZeroTensor({1, 1, 1, x.shape.c});
  for (int c = 0; c < x.shape.c; ++c) {
    double total = 0;
    for (int y = 0; y < x.shape.h; ++y) {
      for (int x0 = 0; x0 < x.shape.w; ++x0) total += At(x, y, x0, c);
    }
    out.values[c] = float(total / (double(x.shape.h) * x.shape.w));
  }
  return out;
}

Tensor Mul(const Tensor& a, const Tensor& b) {
  return Broadcast(a, b, [](float p, float q) { return p * q; });
}

Tensor Add(const Tensor& a, const Tensor& b) {
  return Broadcast(a, b, [](float p, float q) { return p + q; });
}

Tensor ResizeBilinear(const Tensor& x, int outH, int outW, bool alignCorners, bool halfPixelCenters) {
  Tensor out = ZeroTensor({1, outH, outW, x.shape.c});
  for (int y = 0; y < outH; ++y) {
    const Taps ty = ResizeTaps(y, x.shape.h, outH, alignCorners, halfPixelCenters);
    for (int x0 = 0; x0 < outW; ++x0) {
      const Taps tx = ResizeTaps(x0, x.shape.w, outW, alignCorners, halfPixelCenters);
      for (int c = 0; c < x.shape.c; ++c) {
        const float top = At(x, ty.first, tx.first, c) + (At(x, ty.first, tx.second, c) - At(x, ty.first, tx.first, c)) * tx.weight;
        const float bottom =
            At(x, ty.second, tx.first, c) + (At(x, ty.second, tx.second, c) - At(x, ty.second, tx.first, c)) * tx.weight;
        Ref(out, y, x0, c) = top + (bottom - top) * ty.weight;
      }
    }
  }
  return out;
}

Tensor Pad(const Tensor& x, int top, int bottom, int left, int right) {
  Tensor out = ZeroTensor({1, x.shape.h + top + bottom, x.shape.w + left + right, x.shape.c});
  for (int y = 0; y < x.shape.h; ++y) {
    for (int x0 = 0; x0 < x.shape.w; ++x0) {
      for (int c = 0; c < x.shape.c; ++c) Ref(out, y + top, x0 + left, c) = At(x, y, x0, c);
    }
  }
  return out;
}

Tensor MaxPool2D(const Tensor& x, int kernelH, int kernelW, int strideH, int strideW, Padding padding) {
  const Shape in = x.shape;
  Tensor out = ZeroTensor(
      {1, OutExtent(padding, in.h, kernelH, strideH), OutExtent(padding, in.w, kernelW, strideW), in.c});
  const int padTop = PaddingBefore(padding, in.h, out.shape.h, kernelH, strideH);
  const int padLeft = PaddingBefore(padding, in.w, out.shape.w, kernelW, strideW);
  for (int y = 0; y < out.shape.h; ++y) {
    for (int x0 = 0; x0 < out.shape.w; ++x0) {
      for (int c = 0; c < in.c; ++c) {
        float best = -INFINITY;
        for (int ky = 0; ky < kernelH; ++ky) {
          const int sy = y * strideH + ky - padTop;
          for (int kx = 0; kx < kernelW; ++kx) {
            const int sx = x0 * strideW + kx - padLeft;
            if (sy >= 0 && sy < in.h && sx >= 0 && sx < in.w) best = std::max(best, At(x, sy, sx, c));
          }
        }
        Ref(out, y, x0, c) = best;
      }
    }
  }
  return out;
}

Tensor DepthToSpace(const Tensor& x, int block) {
  const int outC = x.shape.c / (block * block);
  Tensor out = ZeroTensor({1, x.shape.h * block, x.shape.w * block, outC});
  for (int y = 0; y < out.shape.h; ++y) {
    for (int x0 = 0; x0 < out.shape.w; ++x0) {
      for (int c = 0; c < outC; ++c) {
        Ref(out, y, x0, c) = At(x, y / block, x0 / block, ((y % block) * block + x0 % block) * outC + c);
      }
    }
  }
  return out;
}

Tensor Concatenation(const std::vector<const Tensor*>& inputs, int axis) {
  Shape shape = inputs[0]->shape;
  int& along = axis == 1 ? shape.h : axis == 2 ? shape.w : shape.c;
  along = 0;
  for (const Tensor* t : inputs) along += axis == 1 ? t->shape.h : axis == 2 ? t->shape.w : t->shape.c;
  Tensor out = ZeroTensor(shape);
  int offset = 0;
  for (const Tensor* t : inputs) {
    for (int y = 0; y < t->shape.h; ++y) {
      for (int x = 0; x < t->shape.w; ++x) {
        for (int c = 0; c < t->shape.c; ++c) {
          Ref(out, y + (axis == 1 ? offset : 0), x + (axis == 2 ? offset : 0), c + (axis == 3 ? offset : 0)) =
              At(*t, y, x, c);
        }
      }
    }
    offset += axis == 1 ? t->shape.h : axis == 2 ? t->shape.w : t->shape.c;
  }
  return out;
}

Tensor Reshape(const Tensor& x, const Shape& shape) {
  assert(shape.Count() == x.shape.Count());
  Tensor out = x;
  out.shape = shape;
  return out;
}

Tensor Activate(const Tensor& x, network::FusedActivation activation) {
  switch (activation) {
    case network::FusedActivation::None: return x;
    case network::FusedActivation::Relu: return Relu(x);
    case network::FusedActivation::Relu6: return Map(x, [](float v) { return std::min(std::max(v, 0.0f), 6.0f); });
  }
  return x;
}

Tensor RunOperation(const Graph& graph, const Operation& op, const std::vector<Tensor>& tensors) {
  const auto in = [&](size_t i) -> const Tensor& {
    const int index = op.inputs[i];
    return tensors[index].values.empty() ? graph.tensors[index] : tensors[index];
  };
  Tensor out;
  switch (op.kind) {
    case OpKind::Conv2D: out = Conv2D(in(0), in(1), in(2), op.strideH, op.strideW, op.padding); break;
    case OpKind::DepthwiseConv2D: out = DepthwiseConv2D(in(0), in(1), in(2), op.strideH, op.strideW, op.padding); break;
    case OpKind::TransposeConvBias: out = TransposeConvBias(in(0), in(1), in(2), op.strideH, op.strideW, op.padding); break;
    case OpKind::Relu: out = Relu(in(0)); break;
    case OpKind::HardSwish: out = HardSwish(in(0)); break;
    case OpKind::Logistic: out = Logistic(in(0)); break;
    case OpKind::GlobalAverage: out = GlobalAverage(in(0)); break;
    case OpKind::Mul: out = Mul(in(0), in(1)); break;
    case OpKind::Add: out = Add(in(0), in(1)); break;
    case OpKind::ResizeBilinear: {
      const Shape& target = graph.tensors[op.output].shape;
      out = ResizeBilinear(in(0), target.h, target.w, op.alignCorners, op.halfPixelCenters);
      break;
    }
    case OpKind::Pad: out = Pad(in(0), op.padTop, op.padBottom, op.padLeft, op.padRight); break;
    case OpKind::MaxPool2D:
      out = MaxPool2D(in(0), op.kernelH, op.kernelW, op.strideH, op.strideW, op.padding);
      break;
    case OpKind::DepthToSpace: out = DepthToSpace(in(0), op.blockSize); break;
    case OpKind::Concatenation: {
      std::vector<const Tensor*> inputs;
      for (size_t i = 0; i < op.inputs.size(); ++i) inputs.push_back(&in(i));
      out = Concatenation(inputs, op.axis);
      break;
    }
    case OpKind::Reshape: out = Reshape(in(0), graph.tensors[op.output].shape); break;
  }
  out = Activate(out, op.activation);
  out.name = graph.tensors[op.output].name;
  assert(out.shape == graph.tensors[op.output].shape);
  return out;
}

std::vector<Tensor> RunGraph(const Graph& graph, const Tensor& input) {
  std::vector<Tensor> tensors = graph.tensors;
  tensors[graph.input].values = input.values;
  for (const Operation& op : graph.operations) tensors[op.output] = RunOperation(graph, op, tensors);
  return tensors;
}

Tensor PrepareInput(const std::vector<uint8_t>& rgba, int width, int height, int modelH, int modelW) {
  Tensor out = ZeroTensor({1, modelH, modelW, 3});
  const auto texel = [&](int y, int x, int c) { return float(rgba[(size_t(y) * width + x) * 4 + c]) / 255.0f; };
  for (int y = 0; y < modelH; ++y) {
    const Taps ty = ResizeTaps(y, height, modelH, false, true);
    for (int x = 0; x < modelW; ++x) {
      const Taps tx = ResizeTaps(x, width, modelW, false, true);
      float premultiplied[4];
      for (int c = 0; c < 4; ++c) {
        const float top = texel(ty.first, tx.first, c) + (texel(ty.first, tx.second, c) - texel(ty.first, tx.first, c)) * tx.weight;
        const float bottom =
            texel(ty.second, tx.first, c) + (texel(ty.second, tx.second, c) - texel(ty.second, tx.first, c)) * tx.weight;
        premultiplied[c] = top + (bottom - top) * ty.weight;
      }
      const float alpha = premultiplied[3];
      for (int c = 0; c < 3; ++c) Ref(out, y, x, c) = alpha > 0 ? std::min(premultiplied[c] / alpha, 1.0f) : 0.0f;
    }
  }
  return out;
}

}  // namespace vyr::test::reference
