// Values moved between tensors of other shapes, channel by channel: a reshape of the first
// piece (axis 0: the same NHWC order under the output's shape), or up to four pieces one
// after the other along height (1), width (2) or channels (3).
uniform sampler2DArray source;
uniform sampler2DArray gate;
uniform sampler2DArray addend;
uniform sampler2DArray residual;
uniform ivec3 pieceShapes[4];  // width, height, channels of source, gate, addend, residual
uniform int axis;
uniform int channels;          // of the output
layout(location = 0) out vec4 result[OUTPUTS];

float PieceValue(int piece, ivec3 at) {
  ivec3 q = ivec3(at.xy, at.z / 4);
  int k = at.z % 4;
  if (piece == 0) return texelFetch(source, q, 0)[k];
  if (piece == 1) return texelFetch(gate, q, 0)[k];
  if (piece == 2) return texelFetch(addend, q, 0)[k];
  return texelFetch(residual, q, 0)[k];
}

float Value(ivec2 p, int c) {
  if (axis == 0) {
    ivec3 from = pieceShapes[0];
    int index = (p.y * outputSize.x + p.x) * channels + c;
    return PieceValue(0, ivec3(index / from.z % from.x, index / (from.z * from.x), index % from.z));
  }
  // Position along the axis, then the piece that holds it.
  ivec3 at = ivec3(p, c);
  int along = axis == 1 ? at.y : axis == 2 ? at.x : at.z;
  int piece = 0;
  for (int i = 0; i < 3; ++i) {
    int extent = axis == 1 ? pieceShapes[i].y : axis == 2 ? pieceShapes[i].x : pieceShapes[i].z;
    if (piece == i && along >= extent) {
      along -= extent;
      piece = i + 1;
    }
  }
  if (axis == 1) at.y = along;
  else if (axis == 2) at.x = along;
  else at.z = along;
  return PieceValue(piece, at);
}

void main() {
  ivec2 p = TensorPixel();
  for (int o = 0; o < OUTPUTS; ++o) {
    vec4 v;
    for (int k = 0; k < 4; ++k) v[k] = Value(p, min(4 * (firstSlice + o) + k, channels - 1));
    result[o] = Activate(v);
  }
}
