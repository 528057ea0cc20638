// The input of a convolution or mean: source * gate + addend, the gate a broadcast vector
// (ones when the graph has none), the addend resampled to the source's size. One program
// serves all three forms: each variant costs the software rasteriser a compile.
uniform sampler2DArray source;
uniform sampler2DArray gate;
uniform sampler2DArray addend;
uniform ivec2 sourceSize;
uniform ivec2 addendSize;
uniform int addendLoops;

vec4 SourceAt(ivec2 q, int s) {
  vec4 v = texelFetch(source, ivec3(q, s), 0) * texelFetch(gate, ivec3(0, 0, s), 0);
  for (int i = 0; i < addendLoops; ++i) v += Resampled(addend, addendSize, q, s, sourceSize);
  return v;
}
