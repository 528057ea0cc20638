// The kernel window slid over the source, ending the convolutions: per output layer the
// bias (and the partial sums of the draw before, where a split source continues), then every
// tap of the window through the step's AddTap, then the write. AddTap reads its weights from
// w on and moves w past them.
uniform sampler2DArray partial;  // layer o at the fragment: output layer o's sum so far
uniform int partialLoops;

void main() {
  ivec2 p = TensorPixel();
  vec4 sum[OUTPUTS];
  for (int o = 0; o < OUTPUTS; ++o) {
    sum[o] = weights[o];
    for (int i = 0; i < partialLoops; ++i) sum[o] += texelFetch(partial, ivec3(ivec2(gl_FragCoord.xy), o), 0);
  }
  int w = OUTPUTS;
  for (int ky = 0; ky < kernelSize.y; ++ky) {
    for (int kx = 0; kx < kernelSize.x; ++kx) {
      ivec2 q = p * stride - padBefore + ivec2(kx, ky);
      bool inside = all(greaterThanEqual(q, ivec2(0))) && all(lessThan(q, sourceSize));
      // Zero padding by weight: a branch would run anyway.
      float keep = inside ? 1.0 : 0.0;
      AddTap(sum, w, clamp(q, ivec2(0), sourceSize - 1), keep);
    }
  }
  for (int o = 0; o < OUTPUTS; ++o) Write(o, sum[o], p);
}
