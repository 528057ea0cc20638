// A convolution writing OUTPUTS layers. Weights: the bias
// of each output layer, then for each tap and input layer a 4x4 matrix per output layer.
layout(std140) uniform Weights { vec4 weights[WEIGHT_VECTORS]; };
uniform ivec2 kernelSize;
uniform ivec2 stride;
uniform ivec2 padBefore;

void main() {
  ivec2 p = TensorPixel();
  int layers = textureSize(source, 0).z;
  vec4 sum[OUTPUTS];
  for (int o = 0; o < OUTPUTS; ++o) sum[o] = weights[o];
  int w = OUTPUTS;
  for (int ky = 0; ky < kernelSize.y; ++ky) {
    for (int kx = 0; kx < kernelSize.x; ++kx) {
      ivec2 q = p * stride - padBefore + ivec2(kx, ky);
      bool inside = all(greaterThanEqual(q, ivec2(0))) && all(lessThan(q, sourceSize));
      // Zero padding by weight: a branch would run anyway.
      float keep = inside ? 1.0 : 0.0;
      q = clamp(q, ivec2(0), sourceSize - 1);
      for (int s = 0; s < layers; ++s) {
        vec4 v = SourceAt(q, s) * keep;
        for (int o = 0; o < OUTPUTS; ++o, w += 4)
          sum[o] += mat4(weights[w], weights[w + 1], weights[w + 2], weights[w + 3]) * v;
      }
    }
  }
  for (int o = 0; o < OUTPUTS; ++o) Write(o, sum[o], p);
}
