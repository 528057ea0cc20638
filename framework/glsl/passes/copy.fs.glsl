#version 410 core
// Echo capture: the visible part of the input, scaled to the target.
in vec2 uv;
out vec4 fragColor;
uniform sampler2D inputTexture;
uniform vec2 maxUV;

void main() {
  // Up to the picture's last texel centre: a larger texture's padding never blends in.
  vec2 last = maxUV - 0.5 / vec2(textureSize(inputTexture, 0));
  fragColor = texture(inputTexture, min(uv * maxUV, last));
}
