// Channel (ry * block.x + rx) * C + c of tensor pixel (x, y) to channel c of pixel
// (x * block.x + rx, y * block.y + ry): the taps of a transposed convolution to their places.
uniform sampler2DArray source;
uniform ivec2 kernelSize;  // the block
uniform int channels;      // C, of the output
uniform int sourceLayers;
uniform ivec2 blocks;      // [first, end): the blocks this draw writes, those of one part of the source

void main() {
  ivec2 p = TensorPixel();
  ivec2 q = p / kernelSize;
  ivec2 r = p - q * kernelSize;
  int block = r.y * kernelSize.x + r.x;
  if (block < blocks.x || block >= blocks.y) discard;
  int first = block * channels;
  int lastLayer = sourceLayers - 1;
  for (int o = 0; o < OUTPUTS; ++o) {
    vec4 v;
    for (int k = 0; k < 4; ++k) {
      int index = first + min(4 * (firstSlice + o) + k, channels - 1);
      v[k] = texelFetch(source, ivec3(q, min(index / 4, lastLayer) - firstLayers.x), 0)[index % 4];
    }
    Write(o, v, p);
  }
}
