// A depthwise convolution writing OUTPUTS layers. Weights: the bias of each output layer,
// then for each tap one vector per output layer.
layout(std140) uniform Weights { vec4 weights[WEIGHT_VECTORS]; };
uniform sampler2DArray source;
uniform ivec2 sourceSize;
uniform ivec2 kernelSize;
uniform ivec2 stride;
uniform ivec2 padBefore;

void main() {
  ivec2 p = TensorPixel();
  int lastLayer = textureSize(source, 0).z - 1;
  vec4 sum[OUTPUTS];
  for (int o = 0; o < OUTPUTS; ++o) sum[o] = weights[o];
  int w = OUTPUTS;
  for (int ky = 0; ky < kernelSize.y; ++ky) {
    for (int kx = 0; kx < kernelSize.x; ++kx) {
      ivec2 q = p * stride - padBefore + ivec2(kx, ky);
      bool inside = all(greaterThanEqual(q, ivec2(0))) && all(lessThan(q, sourceSize));
      float keep = inside ? 1.0 : 0.0;
      q = clamp(q, ivec2(0), sourceSize - 1);
      for (int o = 0; o < OUTPUTS; ++o, ++w)
        sum[o] += weights[w] * keep * texelFetch(source, ivec3(q, min(firstSlice + o, lastLayer)), 0);
    }
  }
  for (int o = 0; o < OUTPUTS; ++o) Write(o, sum[o], p);
}
