/*
 * Runs each operation of the segmentation graph on the CPU with straight loops over NHWC float
 * vectors. RunGraph walks graph.operations in their listed order and stores each output back into
 * the tensor list, so a later operation reads what an earlier one wrote. RunOperation picks the
 * operator, applies the fused activation and checks the result against the shape the graph
 * declares. The convolutions share SpatialFilter's window walk, and the pools share Pool's. Both
 * work out padding with PaddingBefore, and ResizeBilinear and PrepareInput share the sampling
 * positions from ResizeTaps.
 */
#include "tests/support/network_reference.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <stdexcept>
#include <string>

namespace vyr::test::reference {
namespace {

using network::OpKind;

// Writable element of the first picture only, as the batch index never enters the offset. For
// example, with w = 4 and c = 3, (y 1, x 2, c 0) lands at (1 * 4 + 2) * 3 + 0 = 18.
float& Ref(Tensor& t, int y, int x, int c) { return t.values[(size_t(y) * t.shape.w + x) * t.shape.c + c]; }

// Filter element in the [O, KH, KW, I] layout (depthwise: O = 1, I = channels).
float FilterAt(const Tensor& f, int o, int ky, int kx, int i) {
  // Offset of [o, ky, kx, i] in the [O, KH, KW, I] layout, with the input channel varying fastest.
  return f.values[((size_t(o) * f.shape.h + ky) * f.shape.w + kx) * f.shape.c + i];
}

// SAME gives ceil(in / stride), and VALID counts the whole windows that fit. For example, in 7,
// kernel 3, stride 2 gives 4 under SAME and (7 - 3) / 2 + 1 = 3 under VALID. SpatialFilter passes
// the dilated span as the kernel here.
int OutExtent(Padding padding, int in, int kernel, int stride) {
  return padding == Padding::Same ? (in + stride - 1) / stride : (in - kernel) / stride + 1;
}

// A filter's taps are `dilation` pixels apart: it spans (kernel - 1) * dilation + 1.
template <typename Spatial>
Tensor SpatialFilter(const Tensor& x, const Tensor& filter, int outC, const Window& window, Spatial sum) {
  const Shape in = x.shape;
  const int kh = filter.shape.h, kw = filter.shape.w;
  // Kernel 3 with dilation 2 spans 5 pixels, and the output extent and padding below are both
  // worked out from that span.
  const int spanH = (kh - 1) * window.dilationH + 1, spanW = (kw - 1) * window.dilationW + 1;
  Tensor out = ZeroTensor({1, OutExtent(window.padding, in.h, spanH, window.strideH),
                           OutExtent(window.padding, in.w, spanW, window.strideW), outC});
  // The padding uses the dilated span too, so SAME centres a dilated window the same way as a
  // dense one of that span.
  const int padTop = PaddingBefore(window.padding, in.h, out.shape.h, spanH, window.strideH);
  const int padLeft = PaddingBefore(window.padding, in.w, out.shape.w, spanW, window.strideW);
  for (int y = 0; y < out.shape.h; ++y) {
    for (int x0 = 0; x0 < out.shape.w; ++x0) {
      for (int o = 0; o < outC; ++o) {
        float total = 0;
        for (int ky = 0; ky < kh; ++ky) {
          // Source row of tap ky. For example, with stride 2, dilation 1 and padTop 1, output row
          // 0 tap 0 reads row -1, which is skipped, so padded taps add nothing.
          const int sy = y * window.strideH + ky * window.dilationH - padTop;
          if (sy < 0 || sy >= in.h) continue;  // padding reads zeros
          for (int kx = 0; kx < kw; ++kx) {
            const int sx = x0 * window.strideW + kx * window.dilationW - padLeft;
            if (sx < 0 || sx >= in.w) continue;
            // The callback returns the contribution of one tap to output channel o. The taps are
            // summed here, and the bias is added later by the caller.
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
  // Same shape as the input, with f applied element by element in storage order.
  Tensor out = ZeroTensor(x.shape);
  std::transform(x.values.begin(), x.values.end(), out.values.begin(), f);
  return out;
}

// A dimension of 1 repeats along the other operand's.
template <typename Function>
Tensor Broadcast(const Tensor& a, const Tensor& b, Function f) {
  // Each pair of dimensions must be equal or have a 1 on one side. For example, [1,1,1,3] with
  // [1,2,2,3] gives [1,2,2,3], while 2 against 3 throws.
  const auto broadcasts = [](int p, int q) { return p == q || p == 1 || q == 1; };
  if (!broadcasts(a.shape.n, b.shape.n) || !broadcasts(a.shape.h, b.shape.h) || !broadcasts(a.shape.w, b.shape.w) ||
      !broadcasts(a.shape.c, b.shape.c)) {
    throw std::invalid_argument("operands that do not broadcast");
  }
  Tensor out = ZeroTensor({std::max(a.shape.n, b.shape.n), std::max(a.shape.h, b.shape.h),
                           std::max(a.shape.w, b.shape.w), std::max(a.shape.c, b.shape.c)});
  const auto value = [](const Tensor& t, int n, int y, int x, int c) {
    const Shape& s = t.shape;
    // Taking each coordinate modulo its own extent reads index 0 along a dimension of 1 and the
    // coordinate itself along a full one. This is what repeats the smaller operand.
    return t.values[((size_t(n % s.n) * s.h + y % s.h) * s.w + x % s.w) * s.c + c % s.c];
  };
  // The loops nest n, y, x, c, so i walks the output's storage order exactly once.
  size_t i = 0;
  for (int n = 0; n < out.shape.n; ++n) {
    for (int y = 0; y < out.shape.h; ++y) {
      for (int x = 0; x < out.shape.w; ++x) {
        for (int c = 0; c < out.shape.c; ++c, ++i) out.values[i] = f(value(a, n, y, x, c), value(b, n, y, x, c));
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
  // With aligned corners, the first and last samples land on the first and last input pixels. A
  // single output pixel falls back to in / out, which keeps the division away from zero.
  const float scale = alignCorners && outExtent > 1 ? float(inExtent - 1) / float(outExtent - 1)
                                                    : float(inExtent) / float(outExtent);
  // For example, with in 4, out 8 and half-pixel centres, the scale is 0.5. Output 3 samples at
  // 3.5 * 0.5 - 0.5 = 1.25, so taps 1 and 2 with weight 0.25.
  const float source = halfPixelCenters ? (float(out) + 0.5f) * scale - 0.5f : float(out) * scale;
  const float floor = std::floor(source);
  const int base = int(floor);
  // Clamping folds reads past an edge onto it. For example, output 0 in the case above samples at
  // -0.25, so both taps are 0 with weight 0.75, which yields exactly pixel 0.
  return {std::clamp(base, 0, inExtent - 1), std::clamp(base + 1, 0, inExtent - 1), source - floor};
}

}  // namespace

Tensor ZeroTensor(const Shape& shape) {
  Tensor t;
  t.shape = shape;
  // Every value starts at 0. Pad, TransposeConvBias and Mean's output depend on that.
  t.values.assign(size_t(shape.Count()), 0.0f);
  return t;
}

// Like Ref, this reads only the first picture of a batch.
float At(const Tensor& t, int y, int x, int c) { return t.values[(size_t(y) * t.shape.w + x) * t.shape.c + c]; }

int PaddingBefore(Padding padding, int in, int out, int kernel, int stride) {
  if (padding == Padding::Valid) return 0;
  // The total padding is clamped at 0 and halved downwards, so an odd pixel goes after. For
  // example, in 7, out 4, kernel 3, stride 2 gives 3 * 2 + 3 - 7 = 2 in total and 1 before.
  return std::max((out - 1) * stride + kernel - in, 0) / 2;
}

Tensor Conv2D(const Tensor& x, const Tensor& filter, const Tensor& bias, const Window& window) {
  const int channels = x.shape.c;
  // The filter's O dimension gives the output channels. Each tap sums over every input channel.
  Tensor out = SpatialFilter(x, filter, filter.shape.n, window, [&](int sy, int sx, int ky, int kx, int o) {
    float total = 0;
    for (int i = 0; i < channels; ++i) total += At(x, sy, sx, i) * FilterAt(filter, o, ky, kx, i);
    return total;
  });
  // Channels vary fastest in the output, so i modulo the bias size picks the channel's bias when
  // the bias holds one value per output channel.
  for (size_t i = 0; i < out.values.size(); ++i) out.values[i] += bias.values[i % bias.values.size()];
  return out;
}

Tensor Conv2D(const Tensor& x, const Tensor& filter, const Tensor& bias, int strideH, int strideW, Padding padding) {
  return Conv2D(x, filter, bias, Window{strideH, strideW, padding});
}

Tensor DepthwiseConv2D(const Tensor& x, const Tensor& filter, const Tensor& bias, const Window& window) {
  // For example, 3 input channels with a filter of 6 channels give a multiplier of 2. Output
  // channels 0 and 1 read input 0, and channels 4 and 5 read input 2.
  const int multiplier = filter.shape.c / x.shape.c;
  Tensor out = SpatialFilter(x, filter, filter.shape.c, window, [&](int sy, int sx, int ky, int kx, int o) {
    return At(x, sy, sx, o / multiplier) * FilterAt(filter, 0, ky, kx, o);
  });
  for (size_t i = 0; i < out.values.size(); ++i) out.values[i] += bias.values[i % bias.values.size()];
  return out;
}

Tensor DepthwiseConv2D(const Tensor& x, const Tensor& filter, const Tensor& bias, int strideH, int strideW,
                       Padding padding) {
  return DepthwiseConv2D(x, filter, bias, Window{strideH, strideW, padding});
}

Tensor TransposeConvBias(const Tensor& x, const Tensor& filter, const Tensor& bias, int strideH, int strideW,
                         Padding padding) {
  const Shape in = x.shape;
  const int kh = filter.shape.h, kw = filter.shape.w, outC = filter.shape.n;
  // Under SAME the output is exactly in * stride. Under VALID the last input pixel's block must
  // fit whole.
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
            // Blocks from neighbouring input pixels overlap when the kernel exceeds the stride, so
            // contributions accumulate into the zeroed output.
            Ref(out, oy, ox, o) += total;
          }
        }
      }
    }
  }
  // This uses the same channel-fastest rule as Conv2D. Here the index is taken modulo outC.
  for (size_t i = 0; i < out.values.size(); ++i) out.values[i] += bias.values[i % outC];
  return out;
}

Tensor Relu(const Tensor& x) {
  return Map(x, [](float v) { return std::max(v, 0.0f); });
}

Tensor HardSwish(const Tensor& x) {
  // For example, -3 gives 0, 1 gives 1 * 4 / 6, about 0.667, and 3 or more gives v itself.
  return Map(x, [](float v) { return v * std::min(std::max(v + 3.0f, 0.0f), 6.0f) / 6.0f; });
}

Tensor Logistic(const Tensor& x) {
  return Map(x, [](float v) { return 1.0f / (1.0f + std::exp(-v)); });
}

Tensor Mean(const Tensor& x, const std::vector<int>& axes) {
  int extent[4] = {x.shape.n, x.shape.h, x.shape.w, x.shape.c};
  // The reduced axes shrink to 1 in `kept`, and `count` becomes the number of values folded into
  // each total. Empty axes keep count at 1 and copy x.
  int kept[4] = {extent[0], extent[1], extent[2], extent[3]};
  double count = 1;
  for (int axis : axes) {
    kept[axis] = 1;
    count *= extent[axis];
  }
  // The totals are summed in double and narrowed only after dividing.
  std::vector<double> totals(size_t(kept[0]) * kept[1] * kept[2] * kept[3], 0.0);
  size_t i = 0;
  // This walks x.values in storage order. The modulo maps each coordinate to 0 along a reduced
  // axis. For example, with [1,2,2,3] and axes {1,2}, each channel's four values add into one
  // total, which is then divided by 4.
  for (int n = 0; n < extent[0]; ++n) {
    for (int y = 0; y < extent[1]; ++y) {
      for (int x0 = 0; x0 < extent[2]; ++x0) {
        for (int c = 0; c < extent[3]; ++c, ++i) {
          const int at[4] = {n % kept[0], y % kept[1], x0 % kept[2], c % kept[3]};
          totals[((size_t(at[0]) * kept[1] + at[1]) * kept[2] + at[2]) * kept[3] + at[3]] += x.values[i];
        }
      }
    }
  }
  Tensor out = ZeroTensor({kept[0], kept[1], kept[2], kept[3]});
  for (size_t k = 0; k < totals.size(); ++k) out.values[k] = float(totals[k] / count);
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
        // Interpolation runs along x on the top and bottom tap rows, then along y between them.
        // The row taps ty are computed once per output row.
        const float top = At(x, ty.first, tx.first, c) + (At(x, ty.first, tx.second, c) - At(x, ty.first, tx.first, c)) * tx.weight;
        const float bottom =
            At(x, ty.second, tx.first, c) + (At(x, ty.second, tx.second, c) - At(x, ty.second, tx.first, c)) * tx.weight;
        Ref(out, y, x0, c) = top + (bottom - top) * ty.weight;
      }
    }
  }
  return out;
}

Tensor Pad(const Tensor& x, const Padded& pad) {
  const Shape in = x.shape;
  // Every output position not written by the copy below keeps the zero from ZeroTensor. That is
  // the padding.
  Tensor out = ZeroTensor({in.n + pad.batchBefore + pad.batchAfter, in.h + pad.top + pad.bottom,
                           in.w + pad.left + pad.right, in.c + pad.channelsBefore + pad.channelsAfter});
  const Shape o = out.shape;
  // i walks the input in storage order, and each element moves to its shifted position, batch and
  // channel offsets included.
  size_t i = 0;
  for (int n = 0; n < in.n; ++n) {
    for (int y = 0; y < in.h; ++y) {
      for (int x0 = 0; x0 < in.w; ++x0) {
        for (int c = 0; c < in.c; ++c, ++i) {
          const size_t to = ((size_t(n + pad.batchBefore) * o.h + y + pad.top) * o.w + x0 + pad.left) * o.c + c +
                            size_t(pad.channelsBefore);
          out.values[to] = x.values[i];
        }
      }
    }
  }
  return out;
}

Tensor Pad(const Tensor& x, int top, int bottom, int left, int right) {
  Padded pad;
  pad.top = top;
  pad.bottom = bottom;
  pad.left = left;
  pad.right = right;
  return Pad(x, pad);
}

// Each window's values inside the input, folded by `take` from `first`, then `finish`ed
// with their count.
template <typename Take, typename Finish>
Tensor Pool(const Tensor& x, int kernelH, int kernelW, int strideH, int strideW, Padding padding, float first,
            Take take, Finish finish) {
  const Shape in = x.shape;
  Tensor out = ZeroTensor(
      {1, OutExtent(padding, in.h, kernelH, strideH), OutExtent(padding, in.w, kernelW, strideW), in.c});
  const int padTop = PaddingBefore(padding, in.h, out.shape.h, kernelH, strideH);
  const int padLeft = PaddingBefore(padding, in.w, out.shape.w, kernelW, strideW);
  for (int y = 0; y < out.shape.h; ++y) {
    for (int x0 = 0; x0 < out.shape.w; ++x0) {
      for (int c = 0; c < in.c; ++c) {
        // `first` seeds the fold. MaxPool2D starts from -INFINITY so any real value replaces it,
        // and AveragePool2D starts from 0.
        float value = first;
        int count = 0;
        for (int ky = 0; ky < kernelH; ++ky) {
          const int sy = y * strideH + ky - padTop;
          for (int kx = 0; kx < kernelW; ++kx) {
            const int sx = x0 * strideW + kx - padLeft;
            // Only pixels inside the input are folded and counted, so an average over a window
            // half off the edge divides by the inside count, not by the kernel area.
            if (sy >= 0 && sy < in.h && sx >= 0 && sx < in.w) {
              value = take(value, At(x, sy, sx, c));
              ++count;
            }
          }
        }
        Ref(out, y, x0, c) = finish(value, count);
      }
    }
  }
  return out;
}

Tensor MaxPool2D(const Tensor& x, int kernelH, int kernelW, int strideH, int strideW, Padding padding) {
  return Pool(
      x, kernelH, kernelW, strideH, strideW, padding, -INFINITY, [](float a, float b) { return std::max(a, b); },
      [](float best, int) { return best; });
}

Tensor AveragePool2D(const Tensor& x, int kernelH, int kernelW, int strideH, int strideW, Padding padding) {
  return Pool(
      x, kernelH, kernelW, strideH, strideW, padding, 0.0f, [](float a, float b) { return a + b; },
      [](float total, int count) { return total / float(count); });
}

Tensor DepthToSpace(const Tensor& x, int block) {
  // For example, block 2 with 12 input channels gives 3 output channels. Output (1, 0, c) reads
  // input (0, 0, (1 * 2 + 0) * 3 + c) = (0, 0, 6 + c).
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
  // The batch is the outermost dimension, so appending whole value vectors concatenates along it.
  // The other dimensions are taken from the first input.
  if (axis == 0) {  // whole tensors one after the other
    Tensor out = *inputs[0];
    for (size_t i = 1; i < inputs.size(); ++i) {
      out.shape.n += inputs[i]->shape.n;
      out.values.insert(out.values.end(), inputs[i]->values.begin(), inputs[i]->values.end());
    }
    return out;
  }
  Shape shape = inputs[0]->shape;
  // `along` aliases the field of `shape` for the chosen axis, which is reset and then summed over
  // all inputs. The remaining dimensions come from the first input.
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
    // The next input starts where this one ended along the axis. Its other coordinates are copied
    // unchanged, and only the first picture is touched through Ref and At.
    offset += axis == 1 ? t->shape.h : axis == 2 ? t->shape.w : t->shape.c;
  }
  return out;
}

Tensor Reshape(const Tensor& x, const Shape& shape) {
  assert(shape.Count() == x.shape.Count());
  // The values are kept in place. Only the shape changes, so the element order stays NHWC.
  Tensor out = x;
  out.shape = shape;
  return out;
}

Tensor Activate(const Tensor& x, network::FusedActivation activation) {
  switch (activation) {
    case network::FusedActivation::None: return x;
    case network::FusedActivation::Relu: return Relu(x);
    case network::FusedActivation::ReluN1To1: return Map(x, [](float v) { return std::min(std::max(v, -1.0f), 1.0f); });
    case network::FusedActivation::Relu6: return Map(x, [](float v) { return std::min(std::max(v, 0.0f), 6.0f); });
    case network::FusedActivation::Tanh: return Map(x, [](float v) { return std::tanh(v); });
    // std::signbit is true for -0.0 too, so negative zero maps to 1.
    case network::FusedActivation::SignBit: return Map(x, [](float v) { return std::signbit(v) ? 1.0f : 0.0f; });
  }
  return x;
}

Tensor RunOperation(const Graph& graph, const Operation& op, const std::vector<Tensor>& tensors) {
  const auto in = [&](size_t i) -> const Tensor& {
    const int index = op.inputs[i];
    // An entry with no values falls back to the graph's own tensor. This lets a caller pass a list
    // whose constants are left empty.
    return tensors[index].values.empty() ? graph.tensors[index] : tensors[index];
  };
  // The graph's declared output shape gives the target for Mean, ResizeBilinear and Reshape, and
  // the final assert checks against it.
  const Shape& target = graph.tensors[op.output].shape;
  // Only these move whole batches; the others' loops see one picture (filters aside).
  const bool batches = op.kind == OpKind::Pad || op.kind == OpKind::Reshape || op.kind == OpKind::Mean ||
                       op.kind == OpKind::Add || op.kind == OpKind::Mul || (op.kind == OpKind::Concatenation && op.axis == 0);
  for (size_t i = 0; i < op.inputs.size(); ++i) {
    // Constant inputs are exempt because filters keep their output channels in the batch
    // dimension.
    if (!batches && !graph.tensors[size_t(op.inputs[i])].IsConstant() && in(i).shape.n != 1) {
      throw std::invalid_argument("the reference runs a batch of " + std::to_string(in(i).shape.n) + " only through "
                                  "a padding, a reshape, a mean, an addition, a product or a concatenation along the batch");
    }
  }
  if (op.alignCorners && op.halfPixelCenters) throw std::invalid_argument("aligned corners and half-pixel centres");
  // Only Conv2D and DepthwiseConv2D read the dilations. TransposeConvBias and the pools take
  // strides and padding directly.
  const Window window{op.strideH, op.strideW, op.padding, op.dilationH, op.dilationW};
  Tensor out;
  switch (op.kind) {
    case OpKind::Conv2D: out = Conv2D(in(0), in(1), in(2), window); break;
    case OpKind::DepthwiseConv2D: out = DepthwiseConv2D(in(0), in(1), in(2), window); break;
    case OpKind::TransposeConvBias: out = TransposeConvBias(in(0), in(1), in(2), op.strideH, op.strideW, op.padding); break;
    case OpKind::Relu: out = Relu(in(0)); break;
    case OpKind::HardSwish: out = HardSwish(in(0)); break;
    case OpKind::Logistic: out = Logistic(in(0)); break;
    // Mean keeps the reduced axes as 1, and the reshape brings the result to whatever shape the
    // graph declares for the output.
    case OpKind::Mean: out = Reshape(Mean(in(0), op.axes), target); break;
    case OpKind::AveragePool2D:
      out = AveragePool2D(in(0), op.kernelH, op.kernelW, op.strideH, op.strideW, op.padding);
      break;
    case OpKind::Mul: out = Mul(in(0), in(1)); break;
    case OpKind::Add: out = Add(in(0), in(1)); break;
    case OpKind::ResizeBilinear: out = ResizeBilinear(in(0), target.h, target.w, op.alignCorners, op.halfPixelCenters); break;
    case OpKind::Pad:
      out = Pad(in(0), Padded{op.padBatchBefore, op.padBatchAfter, op.padTop, op.padBottom, op.padLeft, op.padRight,
                              op.padChannelsBefore, op.padChannelsAfter});
      break;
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
    case OpKind::Reshape: out = Reshape(in(0), target); break;
  }
  // The fused activation runs after every kind. With None, the result passes through unchanged.
  out = Activate(out, op.activation);
  out.name = graph.tensors[op.output].name;
  // This catches an operator whose computed shape differs from the graph's declaration, since
  // later operations index by the declared shape.
  assert(out.shape == graph.tensors[op.output].shape);
  return out;
}

std::vector<Tensor> RunGraph(const Graph& graph, const Tensor& input) {
  // This starts from every graph tensor, constants with their values. The input keeps the graph's
  // shape and takes the caller's values.
  std::vector<Tensor> tensors = graph.tensors;
  tensors[graph.input].values = input.values;
  // Operations run in listed order, and each output is stored before the next operation reads the
  // list.
  for (const Operation& op : graph.operations) tensors[op.output] = RunOperation(graph, op, tensors);
  return tensors;
}

Tensor PrepareInput(const std::vector<uint8_t>& rgba, int width, int height, int modelH, int modelW) {
  Tensor out = ZeroTensor({1, modelH, modelW, 3});
  // Channel c of frame pixel (x, y) is scaled from 0..255 to 0..1. Row 0 is the frame's first
  // stored row, so the model's top row follows it.
  const auto texel = [&](int y, int x, int c) { return float(rgba[(size_t(y) * width + x) * 4 + c]) / 255.0f; };
  for (int y = 0; y < modelH; ++y) {
    // Half-pixel centres without aligned corners sample at each model pixel's centre. For example,
    // 640 frame columns into 320 model columns put column 0 at 0.5, halfway between pixels 0 and
    // 1.
    const Taps ty = ResizeTaps(y, height, modelH, false, true);
    for (int x = 0; x < modelW; ++x) {
      const Taps tx = ResizeTaps(x, width, modelW, false, true);
      float premultiplied[4];
      for (int c = 0; c < 4; ++c) {
        const float top = texel(ty.first, tx.first, c) + (texel(ty.first, tx.second, c) - texel(ty.first, tx.first, c)) * tx.weight;
        const float bottom =
            texel(ty.second, tx.first, c) + (texel(ty.second, tx.second, c) - texel(ty.second, tx.first, c)) * tx.weight;
        // All four channels, alpha included, are interpolated premultiplied. Transparent
        // neighbours therefore weigh in only through alpha.
        premultiplied[c] = top + (bottom - top) * ty.weight;
      }
      const float alpha = premultiplied[3];
      // Dividing by the interpolated alpha recovers straight colour. For example, red 0.4 at alpha
      // 0.5 gives 0.8. The cap at 1 holds when a premultiplied value exceeds its alpha.
      for (int c = 0; c < 3; ++c) Ref(out, y, x, c) = alpha > 0 ? std::min(premultiplied[c] / alpha, 1.0f) : 0.0f;
    }
  }
  return out;
}

}  // namespace vyr::test::reference
