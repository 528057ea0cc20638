// The largest value of each kernelSize window at the stride, for OUTPUTS layers; a window
// reaching past the source sees only its inside.
uniform sampler2DArray source;
uniform ivec2 sourceSize;
uniform int sourceLayers;
uniform ivec2 kernelSize;
uniform ivec2 stride;
uniform ivec2 padBefore;

void main() {
  ivec2 p = TensorPixel();
  int lastLayer = sourceLayers - 1;
  vec4 best[OUTPUTS];
  for (int o = 0; o < OUTPUTS; ++o) best[o] = vec4(-3.0e38);
  for (int ky = 0; ky < kernelSize.y; ++ky) {
    for (int kx = 0; kx < kernelSize.x; ++kx) {
      ivec2 q = p * stride - padBefore + ivec2(kx, ky);
      bool inside = all(greaterThanEqual(q, ivec2(0))) && all(lessThan(q, sourceSize));
      q = clamp(q, ivec2(0), sourceSize - 1);
      for (int o = 0; o < OUTPUTS; ++o) {
        vec4 v = texelFetch(source, ivec3(q, min(firstSlice + o, lastLayer) - firstLayers.x), 0);
        best[o] = inside ? max(best[o], v) : best[o];
      }
    }
  }
  for (int o = 0; o < OUTPUTS; ++o) Write(o, best[o], p);
}
