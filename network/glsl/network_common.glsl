// Shared by every pass of the network. Tensors are 2D array textures, four channels per
// layer; texel (x, y) of a layer is tensor pixel (x, y) with row 0 the picture's top.
uniform ivec2 outputSize;       // of the tensor this draw writes
uniform int flipRows;           // 1: the target holds row 0 last (the probability texture)
uniform int firstSlice;         // the first layer this draw writes
uniform int outputLayers;       // of the tensor this draw writes
uniform ivec4 activationLoops;  // relu, hard-swish, logistic, relu6: 1 applies it
// The layer each texture bound for the source, gate, addend and residual starts at: a tensor
// deeper than an array texture may be is bound one part at a time.
uniform ivec4 firstLayers;

ivec2 TensorPixel() {
  ivec2 p = ivec2(gl_FragCoord.xy);
  p.y = flipRows == 1 ? outputSize.y - 1 - p.y : p.y;
  return p;
}

// Optional work sits in loops of 0 or 1 turns: the software rasteriser runs both sides of
// a branch even on a uniform, but skips a loop no fragment enters.
vec4 Activate(vec4 v) {
  for (int i = 0; i < activationLoops.x; ++i) v = max(v, 0.0);
  for (int i = 0; i < activationLoops.y; ++i) v = v * clamp(v + 3.0, 0.0, 6.0) / 6.0;
  for (int i = 0; i < activationLoops.z; ++i) v = 1.0 / (1.0 + exp(-v));
  for (int i = 0; i < activationLoops.w; ++i) v = clamp(v, 0.0, 6.0);
  return v;
}

// Bilinear with half-pixel centres and clamped edges, from a tensor of `size` to one of
// `toSize`: the upsampling of the graph, a broadcast for a 1x1 tensor, exact at equal sizes.
// Layers past the tensor's `layers` read its last; the texture bound holds layers from `first`.
vec4 Resampled(sampler2DArray t, ivec2 size, int layers, int first, ivec2 p, int slice, ivec2 toSize) {
  vec2 at = (vec2(p) + 0.5) * (vec2(size) / vec2(toSize)) - 0.5;
  vec2 below = floor(at);
  vec2 f = at - below;
  ivec2 lo = clamp(ivec2(below), ivec2(0), size - 1);
  ivec2 hi = clamp(ivec2(below) + 1, ivec2(0), size - 1);
  int s = min(slice, layers - 1) - first;
  vec4 a = texelFetch(t, ivec3(lo.x, lo.y, s), 0);
  vec4 b = texelFetch(t, ivec3(hi.x, lo.y, s), 0);
  vec4 c = texelFetch(t, ivec3(lo.x, hi.y, s), 0);
  vec4 d = texelFetch(t, ivec3(hi.x, hi.y, s), 0);
  vec4 top = a + (b - a) * f.x;
  vec4 bottom = c + (d - c) * f.x;
  return top + (bottom - top) * f.y;
}
