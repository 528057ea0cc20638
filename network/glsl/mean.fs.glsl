// A sum along the row (kernelSize.x pixels) or the column (kernelSize.y) through the
// fragment's pixel, over the divisor, for OUTPUTS layers: a mean in two passes.
uniform ivec2 kernelSize;
uniform float divisor;

void main() {
  ivec2 p = ivec2(gl_FragCoord.xy);
  ivec2 along = kernelSize.y == 1 ? ivec2(1, 0) : ivec2(0, 1);
  ivec2 start = p * (ivec2(1) - along);
  int count = max(kernelSize.x, kernelSize.y);
  int lastLayer = textureSize(source, 0).z - 1;
  vec4 sum[OUTPUTS];
  for (int o = 0; o < OUTPUTS; ++o) sum[o] = vec4(0.0);
  for (int i = 0; i < count; ++i) {
    for (int o = 0; o < OUTPUTS; ++o) sum[o] += SourceAt(start + i * along, min(firstSlice + o, lastLayer));
  }
  for (int o = 0; o < OUTPUTS; ++o) Write(o, sum[o] / divisor, p);
}
