// A convolution writing OUTPUTS layers from the source layers firstInput on. Weights: the
// bias of each output layer, then for each tap and input layer a 4x4 matrix per output layer.
layout(std140) uniform Weights { vec4 weights[WEIGHT_VECTORS]; };
uniform ivec2 kernelSize;
uniform ivec2 stride;
uniform ivec2 padBefore;
uniform int firstInput;
uniform int inputLayers;

void AddTap(inout vec4 sum[OUTPUTS], inout int w, ivec2 q, float keep) {
  for (int i = 0; i < inputLayers; ++i) {
    vec4 v = SourceAt(q, firstInput + i) * keep;
    for (int o = 0; o < OUTPUTS; ++o, w += 4)
      sum[o] += mat4(weights[w], weights[w + 1], weights[w + 2], weights[w + 3]) * v;
  }
}
