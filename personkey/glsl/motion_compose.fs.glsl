#version 410 core
// The motion since an older picture, carried one frame on: what is at uv now was at
// uv - frameMotion in the last frame, and there the older motion says where it was before.
in vec2 uv;
out vec4 fragColor;
uniform sampler2D frameMotion;
uniform sampler2D olderMotion;
uniform float hasStep;   // 0: nothing moved since the last frame
uniform float hasOlder;  // 0: the older picture was the last frame's

void main() {
  vec2 step = hasStep > 0.5 ? texture(frameMotion, uv).xy : vec2(0.0);
  vec2 older = hasOlder > 0.5 ? texture(olderMotion, uv - step).xy : vec2(0.0);
  fragColor = vec4(step + older, 0.0, 1.0);
}
