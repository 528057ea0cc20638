// Each kind of operator, and each way the runner folds one into its neighbour, run on the
// GPU from random tensors and compared with the CPU float32 reference, under the context's
// limits and under OpenGL 4.1's minimums (draws split further), which must agree; those with
// deep tensors also with array textures of a few layers, the tensors stored in parts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "kit/ffglex/FFGLObject.h"
#include "kit/ffglex/FFGLScopedBindings.h"
#include "network/gpu/graph_runner.h"
#include "network/gpu/network_programs.h"
#include "network/gpu/pass_layout.h"
#include "tests/support/gl_test.h"
#include "tests/support/glsl_runner.h"
#include "tests/support/limit_sets.h"
#include "tests/support/network_reference.h"

namespace vyr::test {
namespace {

using network::Graph;
using network::OpKind;
using network::Operation;
using network::Padding;
using network::Shape;
using network::Tensor;

// Builds a small graph tensor by tensor, operation by operation.
class GraphBuilder {
 public:
  // The seed fixes every constant the builder draws, so a case builds the same weights on every
  // run.
  explicit GraphBuilder(unsigned seed) : random_(seed) {}

  // Calling Input again points the graph's input at the newer tensor; the older one stays in the
  // tensor list.
  int Input(Shape shape) {
    graph_.input = Activation(shape);
    return graph_.input;
  }
  // Tensor ids are positions in graph_.tensors. Operations and Finish refer to tensors by these
  // indices, and activations get no values.
  int Activation(Shape shape) {
    graph_.tensors.push_back(Tensor{"t" + std::to_string(graph_.tensors.size()), shape, {}});
    return int(graph_.tensors.size()) - 1;
  }
  // Values are drawn uniformly from [-scale, scale], shape.Count() of them. For example,
  // Constant({1, 1, 1, 16}) appends 16 random floats named "w" plus its index.
  int Constant(Shape shape, float scale = 1.0f) {
    Tensor t{"w" + std::to_string(graph_.tensors.size()), shape, {}};
    std::uniform_real_distribution<float> value(-scale, scale);
    t.values.resize(size_t(shape.Count()));
    for (float& v : t.values) v = value(random_);
    graph_.tensors.push_back(t);
    return int(graph_.tensors.size()) - 1;
  }
  // The output shape is taken as given and not checked against the inputs. The one stride sets
  // both axes, and the returned id is the new output tensor.
  int Op(OpKind kind, std::vector<int> inputs, Shape out, int stride = 1, Padding padding = Padding::Valid) {
    Operation op;
    op.kind = kind;
    op.inputs = std::move(inputs);
    op.output = Activation(out);
    op.strideH = op.strideW = stride;
    op.padding = padding;
    // Only a bilinear resize takes half-pixel centres; every other kind leaves the flag false.
    op.halfPixelCenters = kind == OpKind::ResizeBilinear;
    graph_.operations.push_back(op);
    return op.output;
  }
  // A convolution with a random filter and bias; weights scaled so sums stay near 1.
  int Conv(int x, int outChannels, int kernel, int stride, Padding padding, Shape out) {
    // Input channels come from the source tensor. The filter is laid out {out, kernel, kernel, in}
    // and the bias {1, 1, 1, out}.
    const int in = graph_.tensors[x].shape.c;
    // 1 / sqrt(fan-in): 40 channels through a 1x1 kernel give about 0.158; 3x3 over 128 channels
    // give about 0.0295.
    const float scale = 1.0f / std::sqrt(float(in * kernel * kernel));
    return Op(OpKind::Conv2D, {x, Constant({outChannels, kernel, kernel, in}, scale), Constant({1, 1, 1, outChannels})},
              out, stride, padding);
  }
  // Depthwise filters are {1, kernel, kernel, channels} with weights within ±1/kernel, for example
  // ±1/3 for 3x3. Padding is always SAME.
  int Depthwise(int x, int kernel, int stride, Shape out) {
    const int c = graph_.tensors[x].shape.c;
    return Op(OpKind::DepthwiseConv2D, {x, Constant({1, kernel, kernel, c}, 1.0f / float(kernel)), Constant({1, 1, 1, c})},
              out, stride, Padding::Same);
  }
  // The operation that made `tensor`, to set what Op does not.
  Operation& MadeBy(int tensor) {
    // Linear search over the operations added so far, in order.
    for (Operation& op : graph_.operations) {
      if (op.output == tensor) return op;
    }
    // When no operation wrote `tensor`, the last operation added is returned.
    return graph_.operations.back();
  }
  // Returns the same id, so a call can wrap the Op or Conv that made the tensor.
  int Fused(int tensor, network::FusedActivation activation) {
    MadeBy(tensor).activation = activation;
    return tensor;
  }
  int Pad(int x, int before, int after) {
    Shape s = graph_.tensors[x].shape;
    // Height and width grow by before + after, and channels stay. For example, 10 x 9 padded 1 and
    // 1 becomes 12 x 11.
    int out = Op(OpKind::Pad, {x}, {1, s.h + before + after, s.w + before + after, s.c});
    Operation& op = MadeBy(out);
    op.padTop = op.padLeft = before;
    op.padBottom = op.padRight = after;
    return out;
  }
  Graph Finish(int output) { return Finish(std::vector<int>{output}); }
  // Outputs keep the order given here; the runner's output k is checked against graph.outputs[k].
  Graph Finish(std::vector<int> outputs) {
    graph_.outputs = std::move(outputs);
    // Returns a copy; the builder keeps its graph.
    return graph_;
  }

 private:
  Graph graph_;
  std::mt19937 random_;
};

// One named graph and how to build it from a builder.
struct OperatorCase {
  const char* name;
  std::function<Graph(GraphBuilder&)> build;
  // Also run with array textures of eight layers: its deeper tensors stored in parts.
  bool inParts = false;
};

// Every output shape below is written by hand and must equal what the reference computes for it.
const OperatorCase kCases[] = {
    {"input convolution 3x3 stride 2 with hard-swish",
     [](GraphBuilder& b) {
       int x = b.Input({1, 19, 26, 3});
       // Stride 2 under SAME rounds up: 19 x 26 becomes 10 x 13.
       int c = b.Conv(x, 16, 3, 2, Padding::Same, {1, 10, 13, 16});
       return b.Finish(b.Op(OpKind::HardSwish, {c}, {1, 10, 13, 16}));
     }},
    {"pointwise convolution over 40 channels into 22, relu",
     [](GraphBuilder& b) {
       // At four channels a layer, 40 channels fill ten layers and 22 need six, the last half
       // used.
       int x = b.Input({1, 7, 9, 40});
       int c = b.Conv(x, 22, 1, 1, Padding::Same, {1, 7, 9, 22});
       return b.Finish(b.Op(OpKind::Relu, {c}, {1, 7, 9, 22}));
     },
     true},
    {"pointwise convolution with a residual addition",
     [](GraphBuilder& b) {
       int x = b.Input({1, 6, 5, 12});
       int c = b.Conv(x, 12, 1, 1, Padding::Same, {1, 6, 5, 12});
       // The input itself is one operand of the addition, a residual around the convolution.
       return b.Finish(b.Op(OpKind::Add, {x, c}, {1, 6, 5, 12}));
     }},
    {"depthwise 3x3 with relu and a residual addition",
     [](GraphBuilder& b) {
       int x = b.Input({1, 9, 11, 24});
       int d = b.Depthwise(x, 3, 1, {1, 9, 11, 24});
       int r = b.Op(OpKind::Relu, {d}, {1, 9, 11, 24});
       return b.Finish(b.Op(OpKind::Add, {x, r}, {1, 9, 11, 24}));
     }},
    {"depthwise 5x5 stride 2 over 36 channels, hard-swish",
     [](GraphBuilder& b) {
       int x = b.Input({1, 18, 12, 36});
       // 18 x 12 at stride 2 gives 9 x 6. The 36 channels are nine layers, one more than an
       // eight-layer part holds.
       int d = b.Depthwise(x, 5, 2, {1, 9, 6, 36});
       return b.Finish(b.Op(OpKind::HardSwish, {d}, {1, 9, 6, 36}));
     },
     true},
    {"depthwise 3x3 stride 2 on odd sizes",
     [](GraphBuilder& b) {
       int x = b.Input({1, 9, 7, 8});
       // Odd sizes round up under SAME: 9 x 7 becomes 5 x 4.
       return b.Finish(b.Depthwise(x, 3, 2, {1, 5, 4, 8}));
     }},
    {"squeeze and excite: mean, two vector convolutions, logistic, gating a convolution",
     [](GraphBuilder& b) {
       int x = b.Input({1, 8, 10, 20});
       int m = b.Op(OpKind::Mean, {x}, {1, 1, 1, 20});
       // Valid 1x1 convolutions on a 1 x 1 tensor act on the channel vector alone.
       int h = b.Op(OpKind::Relu, {b.Conv(m, 8, 1, 1, Padding::Valid, {1, 1, 1, 8})}, {1, 1, 1, 8});
       int g = b.Op(OpKind::Logistic, {b.Conv(h, 20, 1, 1, Padding::Valid, {1, 1, 1, 20})}, {1, 1, 1, 20});
       // A 1 x 1 x 20 gate multiplies every pixel of the 8 x 10 map.
       int gated = b.Op(OpKind::Mul, {x, g}, {1, 8, 10, 20});
       return b.Finish(b.Conv(gated, 12, 1, 1, Padding::Same, {1, 8, 10, 12}));
     }},
    {"upsampled convolution added to a gated skip, with its mean",
     [](GraphBuilder& b) {
       int x = b.Input({1, 5, 7, 24});
       int up = b.Op(OpKind::ResizeBilinear, {x}, {1, 10, 14, 24});
       int low = b.Conv(up, 16, 1, 1, Padding::Valid, {1, 10, 14, 16});
       int skip = b.Op(OpKind::Relu, {b.Conv(up, 16, 1, 1, Padding::Valid, {1, 10, 14, 16})}, {1, 10, 14, 16});
       int sum = b.Op(OpKind::Add, {skip, low}, {1, 10, 14, 16});
       int g = b.Op(OpKind::Logistic, {b.Op(OpKind::Mean, {sum}, {1, 1, 1, 16})}, {1, 1, 1, 16});
       int gated = b.Op(OpKind::Mul, {skip, g}, {1, 10, 14, 16});
       int mixed = b.Op(OpKind::Add, {gated, low}, {1, 10, 14, 16});
       return b.Finish(b.Op(OpKind::Relu, {b.Conv(mixed, 8, 1, 1, Padding::Valid, {1, 10, 14, 8})}, {1, 10, 14, 8}));
     }},
    {"mean of a large tensor plus an upsampled one (more terms than a fragment may loop over)",
     [](GraphBuilder& b) {
       int x = b.Input({1, 36, 64, 16});
       // 36 x 64 upsampled to 72 x 128, so the mean below sums 9216 pixels per channel.
       int up = b.Op(OpKind::ResizeBilinear, {x}, {1, 72, 128, 16});
       int low = b.Conv(up, 16, 1, 1, Padding::Valid, {1, 72, 128, 16});
       int skip = b.Op(OpKind::Relu, {b.Conv(up, 16, 3, 1, Padding::Same, {1, 72, 128, 16})}, {1, 72, 128, 16});
       int sum = b.Op(OpKind::Add, {skip, low}, {1, 72, 128, 16});
       return b.Finish(b.Op(OpKind::Mean, {sum}, {1, 1, 1, 16}));
     }},
    {"average pools over all the input, one reaching past it (SAME), run as means; fused relu6",
     [](GraphBuilder& b) {
       int x = b.Input({1, 6, 9, 8});
       // A 6 x 9 window over a 6 x 9 input, which is a mean of the whole input.
       int whole = b.Fused(b.Op(OpKind::AveragePool2D, {x}, {1, 1, 1, 8}), network::FusedActivation::Relu6);
       b.MadeBy(whole).kernelH = 6;
       b.MadeBy(whole).kernelW = 9;
       // Stride 9 under SAME leaves one output pixel, while the 8 x 11 window reaches past the 6 x
       // 9 input on both axes.
       int past = b.Op(OpKind::AveragePool2D, {x}, {1, 1, 1, 8}, 9, Padding::Same);
       b.MadeBy(past).kernelH = 8;
       b.MadeBy(past).kernelW = 11;
       return b.Finish({whole, past});
     }},
    {"3x3 convolution over 128 channels with relu and a residual: its source summed in several draws",
     [](GraphBuilder& b) {
       int x = b.Input({1, 6, 5, 128});
       // 128 channels are 32 layers; with nine taps each, one output layer draws on 288 texel
       // reads.
       int c = b.Conv(x, 128, 3, 1, Padding::Same, {1, 6, 5, 128});
       int r = b.Op(OpKind::Relu, {c}, {1, 6, 5, 128});
       return b.Finish(b.Op(OpKind::Add, {x, r}, {1, 6, 5, 128}));
     },
     true},
    {"3x3 convolution over 128 channels into one, its source summed in several draws",
     [](GraphBuilder& b) {
       int x = b.Input({1, 7, 4, 128});
       // A single output channel: one layer fed from all 32 source layers.
       int c = b.Conv(x, 1, 3, 1, Padding::Same, {1, 7, 4, 1});
       return b.Finish(b.Op(OpKind::Logistic, {c}, {1, 7, 4, 1}));
     }},
    {"a one-channel output from an elementwise step",
     [](GraphBuilder& b) {
       int x = b.Input({1, 5, 6, 1});
       return b.Finish(b.Op(OpKind::HardSwish, {x}, {1, 5, 6, 1}));
     }},
    {"transposed convolution 2x2 stride 2 with logistic",
     [](GraphBuilder& b) {
       int x = b.Input({1, 6, 9, 16});
       // One output channel. Stride 2 doubles 6 x 9 to 12 x 18.
       int t = b.Op(OpKind::TransposeConvBias, {x, b.Constant({1, 2, 2, 16}, 0.5f), b.Constant({1, 1, 1, 1})},
                    {1, 12, 18, 1}, 2, Padding::Same);
       return b.Finish(b.Op(OpKind::Logistic, {t}, {1, 12, 18, 1}));
     }},
    {"transposed convolution into three channels",
     [](GraphBuilder& b) {
       int x = b.Input({1, 4, 5, 8});
       return b.Finish(b.Op(OpKind::TransposeConvBias, {x, b.Constant({3, 2, 2, 8}, 0.5f), b.Constant({1, 1, 1, 3})},
                            {1, 8, 10, 3}, 2, Padding::Same));
     }},
    {"standalone addition, broadcast product and activations",
     [](GraphBuilder& b) {
       int x = b.Input({1, 6, 7, 10});
       // The 1 x 1 mean is the first operand of the product below, so the broadcast runs from the
       // left-hand side.
       int m = b.Op(OpKind::Mean, {x}, {1, 1, 1, 10});
       int r = b.Op(OpKind::Relu, {x}, {1, 6, 7, 10});
       int h = b.Op(OpKind::HardSwish, {x}, {1, 6, 7, 10});
       int s = b.Op(OpKind::Add, {r, h}, {1, 6, 7, 10});
       int p = b.Op(OpKind::Mul, {m, s}, {1, 6, 7, 10});
       int q = b.Op(OpKind::Add, {p, x}, {1, 6, 7, 10});
       return b.Finish(b.Op(OpKind::Logistic, {q}, {1, 6, 7, 10}));
     }},
    {"padding folded into a stride-2 depthwise 3x3 and a 3x3 convolution, relu6",
     [](GraphBuilder& b) {
       using network::FusedActivation;
       int x = b.Input({1, 10, 9, 12});
       // Padding 1 and 1 makes 12 x 11, and both operations below read this one padded tensor.
       int padded = b.Pad(x, 1, 1);
       int d = b.Fused(b.Op(OpKind::DepthwiseConv2D, {padded, b.Constant({1, 3, 3, 12}, 0.8f), b.Constant({1, 1, 1, 12})},
                            {1, 5, 5, 12}, 2, Padding::Valid), FusedActivation::Relu6);
       int c = b.Fused(b.Conv(padded, 8, 3, 2, Padding::Valid, {1, 5, 5, 8}), FusedActivation::Relu);
       // 5 x 5 padded by 2 on each side is 9 x 9. A 5 x 5 kernel at stride 2 then gives (9 - 5) /
       // 2 + 1 = 3.
       int wide = b.Pad(c, 2, 2);
       int e = b.Op(OpKind::DepthwiseConv2D, {wide, b.Constant({1, 5, 5, 8}, 0.5f), b.Constant({1, 1, 1, 8})},
                    {1, 3, 3, 8}, 2, Padding::Valid);
       return b.Finish({d, e});
     }},
    {"additions with a fused relu6 are neither folded as a residual nor as an input",
     [](GraphBuilder& b) {
       using network::FusedActivation;
       int x = b.Input({1, 6, 7, 8});
       int c = b.Conv(x, 8, 1, 1, Padding::Same, {1, 6, 7, 8});
       int sum = b.Fused(b.Op(OpKind::Add, {c, x}, {1, 6, 7, 8}), FusedActivation::Relu6);
       // The second addition reads the first one's result and the input again.
       int again = b.Fused(b.Op(OpKind::Add, {sum, x}, {1, 6, 7, 8}), FusedActivation::Relu6);
       return b.Finish(b.Conv(again, 4, 3, 1, Padding::Same, {1, 6, 7, 4}));
     }},
    {"a convolution with a fused relu6 on an upsampled tensor stays at the high resolution",
     [](GraphBuilder& b) {
       int x = b.Input({1, 4, 5, 16});
       // 4 x 5 upsampled to 8 x 10, which the convolution keeps.
       int up = b.Op(OpKind::ResizeBilinear, {x}, {1, 8, 10, 16});
       return b.Finish(b.Fused(b.Conv(up, 8, 1, 1, Padding::Valid, {1, 8, 10, 8}), network::FusedActivation::Relu6));
     }},
    {"max pool 2x2 stride 2, a 2x2 convolution to one pixel and reshapes to vectors",
     [](GraphBuilder& b) {
       int x = b.Input({1, 4, 4, 20});
       int pooled = b.Op(OpKind::MaxPool2D, {x}, {1, 2, 2, 20}, 2, Padding::Valid);
       // Op leaves the kernel size unset, so it is set here on the operation that made `pooled`.
       b.MadeBy(pooled).kernelH = b.MadeBy(pooled).kernelW = 2;
       // A 2x2 VALID kernel over a 2 x 2 map leaves one pixel.
       int one = b.Conv(pooled, 13, 2, 1, Padding::Valid, {1, 1, 1, 13});
       int flag = b.Conv(pooled, 1, 2, 1, Padding::Valid, {1, 1, 1, 1});
       int kept = b.Op(OpKind::Reshape, {one}, {1, 1, 1, 13});
       // Reshapes keep the element count: 13 and 1.
       int probability = b.Op(OpKind::Reshape, {b.Op(OpKind::Logistic, {flag}, {1, 1, 1, 1})}, {1, 1, 1, 1});
       return b.Finish({kept, probability, pooled});
     }},
    {"max pool 3x3 stride 2 under SAME: windows past the edge see only the inside",
     [](GraphBuilder& b) {
       int x = b.Input({1, 7, 8, 4});
       // The convolution's bias and weights give values of either sign. If zeros from outside the
       // input counted, they would win the max of an all-negative window.
       int shifted = b.Conv(x, 4, 1, 1, Padding::Same, {1, 7, 8, 4});
       // 7 x 8 at stride 2 under SAME rounds up to 4 x 4.
       int pooled = b.Op(OpKind::MaxPool2D, {shifted}, {1, 4, 4, 4}, 2, Padding::Same);
       b.MadeBy(pooled).kernelH = b.MadeBy(pooled).kernelW = 3;
       return b.Finish(pooled);
     }},
    {"depth to space, block 2, into a padded depthwise",
     [](GraphBuilder& b) {
       int x = b.Input({1, 3, 4, 24});
       // Block 2 moves four channels into each 2 x 2 block: 3 x 4 x 24 becomes 6 x 8 x 6.
       int moved = b.Op(OpKind::DepthToSpace, {x}, {1, 6, 8, 6});
       b.MadeBy(moved).blockSize = 2;
       int d = b.Op(OpKind::DepthwiseConv2D, {b.Pad(moved, 1, 1), b.Constant({1, 3, 3, 6}), b.Constant({1, 1, 1, 6})},
                    {1, 3, 4, 6}, 2, Padding::Valid);
       return b.Finish({moved, d});
     }},
    {"the detector's heads: reshapes to [1, A, C] concatenated along A, and along channels",
     [](GraphBuilder& b) {
       int x = b.Input({1, 4, 4, 8});
       int fine = b.Conv(x, 24, 1, 1, Padding::Same, {1, 4, 4, 24});
       int coarse = b.Conv(b.Op(OpKind::MaxPool2D, {x}, {1, 2, 2, 8}, 2, Padding::Valid), 72, 1, 1, Padding::Same,
                           {1, 2, 2, 72});
       // Sets the 2x2 kernel of the max pool that feeds `coarse`, found through that convolution's
       // first input.
       b.MadeBy(b.MadeBy(coarse).inputs[0]).kernelH = b.MadeBy(b.MadeBy(coarse).inputs[0]).kernelW = 2;
       // 4 x 4 x 24 is 384 values, the same as 32 x 12.
       int a = b.Op(OpKind::Reshape, {fine}, {1, 1, 32, 12});
       // 2 x 2 x 72 is 288 values, the same as 24 x 12.
       int c = b.Op(OpKind::Reshape, {coarse}, {1, 1, 24, 12});
       // `a` is used twice: 32 + 24 + 32 gives 88 along axis 2.
       int boxes = b.Op(OpKind::Concatenation, {a, c, a}, {1, 1, 88, 12});
       b.MadeBy(boxes).axis = 2;
       // 4 x 4 x 2 is 32 values, one channel each.
       int scores = b.Op(OpKind::Reshape, {b.Conv(x, 2, 1, 1, Padding::Same, {1, 4, 4, 2})}, {1, 1, 32, 1});
       // Stacking along rows: 4 + 4 gives 8.
       int rows = b.Op(OpKind::Concatenation, {fine, fine}, {1, 8, 4, 24});
       b.MadeBy(rows).axis = 1;
       // Eight channels fill two layers exactly, and the three added ones start a third: 11 in
       // all.
       int mixed = b.Op(OpKind::Concatenation, {x, b.Conv(x, 3, 1, 1, Padding::Same, {1, 4, 4, 3})}, {1, 4, 4, 11});
       b.MadeBy(mixed).axis = 3;
       return b.Finish({boxes, scores, rows, mixed});
     }},
    {"tensors deeper than array textures: in, through, out of and back from parts, and moved to space",
     [](GraphBuilder& b) {
       // 72 channels are 18 layers, in three parts of eight: a convolution writes them, a
       // depthwise reads and writes them with a residual, a mean and a gate of 72 gate a
       // convolution that sums them, a resize and a depthwise keep them deep to the output.
       int x = b.Input({1, 4, 5, 12});
       // 72 channels, 18 layers, written by one convolution.
       int a = b.Conv(x, 72, 1, 1, Padding::Same, {1, 4, 5, 72});
       int d = b.Op(OpKind::Relu, {b.Depthwise(a, 3, 1, {1, 4, 5, 72})}, {1, 4, 5, 72});
       int body = b.Op(OpKind::Add, {a, d}, {1, 4, 5, 72});
       int m = b.Op(OpKind::Mean, {body}, {1, 1, 1, 72});
       int g = b.Op(OpKind::Logistic, {b.Conv(m, 72, 1, 1, Padding::Valid, {1, 1, 1, 72})}, {1, 1, 1, 72});
       int gated = b.Op(OpKind::Mul, {body, g}, {1, 4, 5, 72});
       int summed = b.Conv(gated, 16, 3, 1, Padding::Same, {1, 4, 5, 16});
       int up = b.Op(OpKind::ResizeBilinear, {body}, {1, 8, 10, 72});
       int wide = b.Depthwise(up, 3, 1, {1, 8, 10, 72});
       // 64 channels into space: blocks 0 and 1 read the first part, 2 and 3 the second.
       int moved = b.Op(OpKind::DepthToSpace, {b.Conv(x, 64, 1, 1, Padding::Same, {1, 4, 5, 64})}, {1, 8, 10, 16});
       b.MadeBy(moved).blockSize = 2;
       return b.Finish({summed, wide, moved});
     },
     true},
    {"an upsampled tensor as the output",
     [](GraphBuilder& b) {
       int x = b.Input({1, 3, 5, 6});
       // 3 x 5 upsampled to 6 x 10, returned directly.
       return b.Finish(b.Op(OpKind::ResizeBilinear, {x}, {1, 6, 10, 6}));
     }},
};

class NetworkOperatorsGLTest : public GLTest {};

TEST_F(NetworkOperatorsGLTest, EveryOperatorKindMatchesTheReference) {
  unsigned seed = 1;
  for (const OperatorCase& c : kCases) {
    SCOPED_TRACE(c.name);
    // Case i builds with seed i + 1 and fills its input with seed i + 2, so both repeat on every
    // run.
    GraphBuilder builder(seed++);
    Graph graph = c.build(builder);
    Tensor input = reference::ZeroTensor(graph.tensors[graph.input].shape);
    std::mt19937 random(seed);
    // Input values of both signs, within [-2, 2].
    std::uniform_real_distribution<float> value(-2.0f, 2.0f);
    for (float& v : input.values) v = value(random);
    // The reference returns every tensor of the graph, indexed like graph.tensors, so outputs are
    // picked by tensor id.
    const std::vector<Tensor> all = reference::RunGraph(graph, input);

    // Every output under each set of limits, in turn.
    std::vector<NamedLimits> limitSets = ContextAndMinimumLimits();
    if (c.inParts) {
      // Copies the last limit set and lowers only its array-texture layers, to 8. A tensor over 32
      // channels then needs more than one array texture.
      gpu::GLLimits shallow = limitSets.back().limits;
      shallow.arrayTextureLayers = 8;
      limitSets.push_back({"GL 4.1's minimums in array textures of 8 layers", shallow});
    }
    std::vector<std::vector<float>> answers;
    for (const NamedLimits& limits : limitSets) {
      SCOPED_TRACE(limits.name);
      // A fresh runner per limit set, so no storage or programs carry over between sets.
      network::GraphRunner runner;
      std::string error;
      ASSERT_TRUE(runner.Create(graph, limits.limits, &error)) << error;
      ASSERT_TRUE(runner.RunOnInput(input.values));
      double worst = 0.0;
      std::vector<float> outputs;
      for (int k = 0; k < runner.OutputCount(); ++k) {
        SCOPED_TRACE("output " + std::to_string(k));
        const Tensor& expected = all[size_t(graph.outputs[size_t(k)])];
        std::vector<float> actual;
        ASSERT_TRUE(runner.ReadOutput(&actual, k));
        ASSERT_EQ(actual.size(), expected.values.size());
        for (size_t i = 0; i < actual.size(); ++i) {
          // Checked first, so a NaN or infinity is reported as such rather than as a distance.
          ASSERT_TRUE(std::isfinite(actual[i])) << "at " << i;
          // float32 sums in another order: a few units in the last place of values near 1.
          double bound = 1e-4 * std::max(1.0, double(std::fabs(expected.values[i])));
          ASSERT_NEAR(actual[i], expected.values[i], bound) << "at " << i;
          worst = std::max(worst, double(std::fabs(actual[i] - expected.values[i])));
        }
        // All outputs are appended in output order, so answers of different sets line up index by
        // index.
        outputs.insert(outputs.end(), actual.begin(), actual.end());
      }
      // The draw count shows how much each set of limits splits the work.
      std::printf("  %-90s %s: %d draws, max error %.2e\n", c.name, limits.name, runner.DrawCount(), worst);
      answers.push_back(std::move(outputs));
      // Releases the runner's GL objects before the error check and the next set.
      runner.Reset();
      EXPECT_NO_GL_ERROR(c.name);
    }
    // The same sums in the same order, however the draws split them.
    for (size_t l = 1; l < answers.size(); ++l) {
      // Compared with the first set, at 1e-5, much tighter than the reference bound.
      for (size_t i = 0; i < answers[0].size(); ++i) ASSERT_NEAR(answers[l][i], answers[0][i], 1e-5) << "at " << i;
    }
  }
}

// A tensor of the runner's layout read back: storage may be larger than the tensor.
std::vector<float> ReadTensorTexture(GLuint texture, const Shape& shape) {
  GLint storedW = 0, storedH = 0, layers = 0;
  GLint previous = 0;
  // The array binding is saved and restored at the end, so reading leaves the caller's binding in
  // place.
  glGetIntegerv(GL_TEXTURE_BINDING_2D_ARRAY, &previous);
  glBindTexture(GL_TEXTURE_2D_ARRAY, texture);
  glGetTexLevelParameteriv(GL_TEXTURE_2D_ARRAY, 0, GL_TEXTURE_WIDTH, &storedW);
  glGetTexLevelParameteriv(GL_TEXTURE_2D_ARRAY, 0, GL_TEXTURE_HEIGHT, &storedH);
  glGetTexLevelParameteriv(GL_TEXTURE_2D_ARRAY, 0, GL_TEXTURE_DEPTH, &layers);
  std::vector<float> texels(size_t(storedW) * size_t(storedH) * size_t(layers) * 4);
  // The whole stored level is read, padding included. Layers follow each other, each storedH rows
  // of storedW texels.
  glGetTexImage(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA, GL_FLOAT, texels.data());
  glBindTexture(GL_TEXTURE_2D_ARRAY, GLuint(previous));
  std::vector<float> values(size_t(shape.Count()));
  // Storage smaller than the shape gives an empty vector, which the callers' size checks then
  // reject.
  if (storedW < shape.w || storedH < shape.h || layers < (shape.c + 3) / 4) return {};
  for (int y = 0; y < shape.h; ++y) {
    for (int x = 0; x < shape.w; ++x) {
      for (int c = 0; c < shape.c; ++c) {
        // Channel c lives in layer c / 4, component c % 4. For example, channel 5 at x 2, y 3 is
        // texel (1 * storedH + 3) * storedW + 2, component 1.
        const size_t texel = (size_t(c / 4) * size_t(storedH) + size_t(y)) * size_t(storedW) + size_t(x);
        // Written in the reference order: row, then column, then channel. Tensor row y reads
        // texture row y.
        values[(size_t(y) * size_t(shape.w) + size_t(x)) * size_t(shape.c) + size_t(c)] = texels[texel * 4 + size_t(c % 4)];
      }
    }
  }
  return values;
}

TEST_F(NetworkOperatorsGLTest, RunsFromAnInputTensorWrittenElsewhereIntoEveryOutput) {
  // Three outputs of three ranks: a spatial map, one channel of it, a vector. Two tensors
  // of the input's shape come after it, so its storage would be reused if it were free.
  GraphBuilder b(11);
  const Shape in{1, 6, 5, 4};
  const int x = b.Input(in);
  // `first` and `second` share the input's shape and come after it.
  const int first = b.Conv(x, 4, 1, 1, Padding::Same, in);
  const int second = b.Conv(first, 4, 3, 1, Padding::Same, in);
  const int map = b.Conv(second, 6, 3, 1, Padding::Same, {1, 6, 5, 6});
  const int single = b.Conv(map, 1, 1, 1, Padding::Valid, {1, 6, 5, 1});
  const int vector = b.Conv(b.Op(OpKind::Mean, {map}, {1, 1, 1, 6}), 9, 1, 1, Padding::Valid, {1, 1, 1, 9});
  const Graph graph = b.Finish({map, single, vector});

  network::GraphRunner runner;
  std::string error;
  // In tensor form each output stays in its own tensor texture, and there is no single output
  // texture.
  ASSERT_TRUE(runner.Create(graph, gpu::QueryGLLimits(), &error, network::GraphRunner::OutputForm::Tensors)) << error;
  ASSERT_EQ(runner.OutputCount(), 3);
  EXPECT_EQ(runner.OutputTexture(), 0u);
  // The runner owns this texture but reads it as it finds it when run from the input tensor.
  const GLuint input = runner.InputTensorTexture();
  ASSERT_NE(input, 0u);

  // Another pass writes the input: row 0 (the top) one value, every other row another.
  ffglex::GLFramebuffer writer = ffglex::GLFramebuffer::Make();
  const auto write = [&](const float top[4], const float rest[4]) {
    ffglex::ScopedFBOBinding binding(writer.Name());
    // Four channels are one layer, so layer 0 holds the whole input.
    glFramebufferTextureLayer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, input, 0, 0);
    glEnable(GL_SCISSOR_TEST);
    // Clears honour the scissor: rows 1 to h - 1 take `rest`, then row 0 alone takes `top`.
    glScissor(0, 1, in.w, in.h - 1);
    glClearBufferfv(GL_COLOR, 0, rest);
    glScissor(0, 0, in.w, 1);
    glClearBufferfv(GL_COLOR, 0, top);
    glDisable(GL_SCISSOR_TEST);
    // Detached again, so the framebuffer no longer refers to the runner's texture.
    glFramebufferTextureLayer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, 0, 0, 0);
  };
  const auto expectOutputs = [&](const float top[4], const float rest[4], const char* what) {
    Tensor tensor = reference::ZeroTensor(in);
    for (int y = 0; y < in.h; ++y) {
      for (int px = 0; px < in.w; ++px) {
        // The same tensor built on the CPU: row 0 from `top`, every other row from `rest`.
        for (int c = 0; c < 4; ++c) tensor.values[(size_t(y) * in.w + px) * 4 + c] = y == 0 ? top[c] : rest[c];
      }
    }
    const std::vector<Tensor> expected = reference::RunGraph(graph, tensor);
    for (int k = 0; k < runner.OutputCount(); ++k) {
      SCOPED_TRACE(std::string(what) + ", output " + std::to_string(k));
      const Tensor& want = expected[size_t(graph.outputs[size_t(k)])];
      // Shapes are checked before reading, since ReadTensorTexture walks the expected shape.
      ASSERT_EQ(runner.OutputShape(k), want.shape);
      const std::vector<float> got = ReadTensorTexture(runner.OutputTensorTexture(k), want.shape);
      ASSERT_EQ(got.size(), want.values.size());
      // float32 sums in another order.
      for (size_t i = 0; i < got.size(); ++i) ASSERT_NEAR(got[i], want.values[i], 1e-4) << "at " << i;
    }
  };
  const float top[4] = {1.0f, -0.5f, 2.0f, 0.25f}, rest[4] = {-1.0f, 0.75f, 0.0f, 1.5f};
  write(top, rest);
  ASSERT_TRUE(runner.RunFromInputTensor());
  expectOutputs(top, rest, "first run");
  // The input is the writer's: a run leaves it as written.
  const std::vector<float> kept = ReadTensorTexture(input, in);
  ASSERT_EQ(kept.size(), size_t(in.Count()));
  // Index 0 is row 0, column 0, channel 0, written from `top`.
  EXPECT_EQ(kept[0], top[0]);
  // Index w * 4 + 1 is row 1, column 0, channel 1, written from `rest`.
  EXPECT_EQ(kept[size_t(in.w) * 4 + 1], rest[1]);
  // A second run on another input replaces every output.
  write(rest, top);
  ASSERT_TRUE(runner.RunFromInputTensor());
  expectOutputs(rest, top, "second run");
  // The writer's framebuffer is released before the runner that owns the texture.
  writer.Reset();
  runner.Reset();
  EXPECT_NO_GL_ERROR("running from an input tensor");
}

TEST_F(NetworkOperatorsGLTest, EveryProgramVariantBuildsHereAndInTheReferenceFrontEnd) {
  using network::StepKind;
  // Every variant a draw of any step of up to 64 layers runs, under either set of limits.
  std::set<network::ProgramKey> keys;
  // Variants are gathered under both limit sets into one set, so each is built once.
  for (const NamedLimits& limits : ContextAndMinimumLimits()) {
    network::DrawCapacity capacity;
    std::string error;
    // The draw capacity under these limits decides how steps split into draws.
    ASSERT_TRUE(network::CapacityOf(limits.limits, &capacity, &error)) << error;
    for (StepKind kind : {StepKind::Stretch, StepKind::Conv, StepKind::TransposeConv, StepKind::DepthToSpace,
                          StepKind::Depthwise, StepKind::Mean, StepKind::Elementwise, StepKind::MaxPool,
                          StepKind::Gather}) {
      for (int layers = 1; layers <= 64; ++layers) {
        for (int sourceLayers : {1, 8, 32, 64}) {
          for (int taps : {1, 9, 25}) {
            // True is tried only for single-layer steps. Otherwise false comes twice, and the set
            // drops the repeats.
            for (bool oneTarget : {false, layers == 1}) {
              const network::StepExtent extent{kind, layers, sourceLayers, taps, oneTarget};
              // Each draw of the split step adds the variant its output count and weight vectors
              // select.
              for (const network::DrawSlices& slices : network::SplitLayers(extent, capacity, &error))
                keys.insert(network::ProgramKeyOf(kind, slices.outputs, capacity.weightVectors));
            }
          }
        }
      }
    }
  }
  for (const network::ProgramKey& key : keys) {
    SCOPED_TRACE("kind " + std::to_string(int(key.kind)) + ", " + std::to_string(key.outputs) + " outputs, " +
                 std::to_string(key.weightVectors) + " weight vectors");
    std::string log;
    // The text must pass the reference front end as well as this driver.
    EXPECT_TRUE(ValidateFragmentWithGlslang(network::NetworkFragmentText(key), &log)) << log;
    network::NetworkProgram program;
    // Builds on the current context, so a variant the driver rejects fails here.
    EXPECT_TRUE(program.Build(key));
  }
  // Any GL error left by building any of the variants fails the test here.
  EXPECT_NO_GL_ERROR("building every variant");
}

}  // namespace
}  // namespace vyr::test
