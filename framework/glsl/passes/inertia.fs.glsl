#version 410 core
// Inertia pre-filter: the spring displacement low-passed over a 9-tap golden-angle disc
// of radius 0.04 frame heights, made round on screen by aspYX. rg displacement, b 0, a 1.
in vec2 uv;
out vec4 fragColor;
uniform sampler2D physTex;
uniform float aspYX;

void main() {
  vec2 sum = 2.0 * texture(physTex, clamp(uv, 0.0, 1.0)).ba;
  for (int k = 1; k < 9; ++k) {
    float a = 2.39996 * float(k);
    float r = 0.04 * sqrt(float(k) / 8.0);
    vec2 o = vec2(cos(a) * r * aspYX, sin(a) * r);
    sum += texture(physTex, clamp(uv + o, 0.0, 1.0)).ba;
  }
  fragColor = vec4(sum / 10.0, 0.0, 1.0);
}
