#version 410 core
// The guided filter's local linear model p = a * I + b from the window means.
in vec2 uv;
out vec4 fragColor;
uniform sampler2D meanStats;
uniform float epsilon;

void main() {
  vec4 m = texture(meanStats, uv);
  float varianceI = max(m.z - m.x * m.x, 0.0);
  float covarianceIp = m.w - m.x * m.y;
  float a = covarianceIp / (varianceI + epsilon);
  fragColor = vec4(a, m.y - a * m.x, 0.0, 1.0);
}
