#version 410 core
// The mean colour of one cell of the signature grid: 8 x 8 bilinear taps spread over it,
// enough that camera noise averages away and a cell's mean moves smoothly with a pan.
in vec2 uv;
out vec4 fragColor;
uniform sampler2D inputTexture;
uniform vec2 maxUV;
uniform vec2 cellSize;

const int kTaps = 8;

void main() {
  vec2 cellStart = uv - 0.5 * cellSize;
  vec3 sum = vec3(0.0);
  // Up to the picture's last texel centre: a larger texture's padding never blends in.
  vec2 last = maxUV - 0.5 / vec2(textureSize(inputTexture, 0));
  for (int j = 0; j < kTaps; ++j) {
    for (int i = 0; i < kTaps; ++i) {
      vec2 at = cellStart + (vec2(i, j) + 0.5) / float(kTaps) * cellSize;
      sum += texture(inputTexture, min(at * maxUV, last)).rgb;
    }
  }
  fragColor = vec4(sum / float(kTaps * kTaps), 1.0);
}
