// The input of a convolution or mean: source * gate + addend, the gate a broadcast vector,
// the addend resampled to the source's size. One program serves all forms (each variant
// costs the software rasteriser a compile); the terms a step lacks cost a loop not entered.
uniform sampler2DArray source;
uniform sampler2DArray gate;
uniform sampler2DArray addend;
uniform ivec2 sourceSize;
uniform int sourceLayers;
uniform ivec2 addendSize;
uniform int addendLayers;
uniform int gateLoops;
uniform int addendLoops;

vec4 SourceAt(ivec2 q, int s) {
  vec4 v = texelFetch(source, ivec3(q, s - firstLayers.x), 0);
  for (int i = 0; i < gateLoops; ++i) v *= texelFetch(gate, ivec3(0, 0, s - firstLayers.y), 0);
  for (int i = 0; i < addendLoops; ++i) v += Resampled(addend, addendSize, addendLayers, firstLayers.z, q, s, sourceSize);
  return v;
}
