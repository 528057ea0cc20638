#version 410 core
// One direction of a box mean; two of them make the square window of the guided filter.
in vec2 uv;
out vec4 fragColor;
uniform sampler2D src;
uniform vec2 tapStep;
uniform int radius;

void main() {
  vec4 sum = vec4(0.0);
  for (int k = -radius; k <= radius; ++k) sum += texture(src, uv + float(k) * tapStep);
  fragColor = sum / float(2 * radius + 1);
}
