// The mean over height and width of OUTPUTS layers, into a 1x1 target.
void main() {
  int lastLayer = textureSize(source, 0).z - 1;
  vec4 sum[OUTPUTS];
  for (int o = 0; o < OUTPUTS; ++o) sum[o] = vec4(0.0);
  for (int y = 0; y < sourceSize.y; ++y) {
    for (int x = 0; x < sourceSize.x; ++x) {
      for (int o = 0; o < OUTPUTS; ++o) sum[o] += SourceAt(ivec2(x, y), min(firstSlice + o, lastLayer));
    }
  }
  float count = float(sourceSize.x * sourceSize.y);
  for (int o = 0; o < OUTPUTS; ++o) Write(o, sum[o] / count, ivec2(0));
}
