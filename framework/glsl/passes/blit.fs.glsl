#version 410 core
// Upscale of the scaled main target into the host framebuffer; linear filtering does the work.
in vec2 uv;
out vec4 fragColor;
uniform sampler2D src;

void main() {
  fragColor = texture(src, uv);
}
