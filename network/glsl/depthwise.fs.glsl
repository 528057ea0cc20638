// A depthwise convolution writing OUTPUTS layers. Weights: the bias of each output layer,
// then for each tap one vector per output layer.
layout(std140) uniform Weights { vec4 weights[WEIGHT_VECTORS]; };
uniform sampler2DArray source;
uniform ivec2 sourceSize;
uniform int sourceLayers;
uniform ivec2 kernelSize;
uniform ivec2 stride;
uniform ivec2 padBefore;

void AddTap(inout vec4 sum[OUTPUTS], inout int w, ivec2 q, float keep) {
  int lastLayer = sourceLayers - 1;
  for (int o = 0; o < OUTPUTS; ++o, ++w)
    sum[o] += weights[w] * keep * texelFetch(source, ivec3(q, min(firstSlice + o, lastLayer) - firstLayers.x), 0);
}
