// Activation, then the residual addition, then the write of one output layer.
uniform sampler2DArray residual;
uniform int residualLoops;
layout(location = 0) out vec4 result[OUTPUTS];

void Write(int o, vec4 sum, ivec2 p) {
  vec4 r = Activate(sum);
  int layer = min(firstSlice + o, outputLayers - 1);
  for (int i = 0; i < residualLoops; ++i) r += texelFetch(residual, ivec3(p, layer - firstLayers.w), 0);
  result[o] = r;
}
