// Sums over a block of kernelSize pixels (the fragment's block of the source), over the
// divisor, for OUTPUTS layers: a mean in two passes.
uniform ivec2 kernelSize;
uniform float divisor;

void main() {
  ivec2 p = ivec2(gl_FragCoord.xy);
  ivec2 start = p * kernelSize;
  int lastLayer = sourceLayers - 1;
  vec4 sum[OUTPUTS];
  for (int o = 0; o < OUTPUTS; ++o) sum[o] = vec4(0.0);
  for (int j = 0; j < kernelSize.y; ++j) {
    for (int i = 0; i < kernelSize.x; ++i) {
      ivec2 q = start + ivec2(i, j);
      // The last block of a row may reach past it.
      float keep = all(lessThan(q, sourceSize)) ? 1.0 : 0.0;
      q = min(q, sourceSize - 1);
      for (int o = 0; o < OUTPUTS; ++o) sum[o] += SourceAt(q, min(firstSlice + o, lastLayer)) * keep;
    }
  }
  for (int o = 0; o < OUTPUTS; ++o) Write(o, sum[o] / divisor, p);
}
