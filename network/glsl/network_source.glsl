// The input of a convolution or mean: source * gate + addend, the gate a broadcast vector,
// the addend resampled to the source's size. INPUT_GATED and INPUT_ADDEND pick the terms.
uniform sampler2DArray source;
uniform ivec2 sourceSize;
#if INPUT_GATED
uniform sampler2DArray gate;
#endif
#if INPUT_ADDEND
uniform sampler2DArray addend;
uniform ivec2 addendSize;
#endif

vec4 SourceAt(ivec2 q, int s) {
  vec4 v = texelFetch(source, ivec3(q, s), 0);
#if INPUT_GATED
  v *= texelFetch(gate, ivec3(0, 0, s), 0);
#endif
#if INPUT_ADDEND
  v += Resampled(addend, addendSize, q, s, sourceSize);
#endif
  return v;
}
