// source * gate + addend, each resampled to the output's size, for the additions, products,
// activations and upsamplings that no other pass takes in.
uniform sampler2DArray source;
uniform sampler2DArray gate;
uniform sampler2DArray addend;
uniform ivec2 sourceSize;
uniform ivec2 gateSize;
uniform ivec2 addendSize;
uniform int sourceLayers;
uniform int gateLayers;
uniform int addendLayers;
uniform int gateLoops;
uniform int addendLoops;

void main() {
  ivec2 p = TensorPixel();
  for (int o = 0; o < OUTPUTS; ++o) {
    int s = firstSlice + o;
    vec4 v = Resampled(source, sourceSize, sourceLayers, firstLayers.x, p, s, outputSize);
    for (int i = 0; i < gateLoops; ++i) v *= Resampled(gate, gateSize, gateLayers, firstLayers.y, p, s, outputSize);
    for (int i = 0; i < addendLoops; ++i) v += Resampled(addend, addendSize, addendLayers, firstLayers.z, p, s, outputSize);
    Write(o, v, p);
  }
}
