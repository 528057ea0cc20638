#version 410 core
// Smooths the mask field over time, channel by channel; changes of 0.35 or more are
// followed at once.
uniform sampler2D curTex;
uniform sampler2D prevTex;
uniform float amin;
uniform float warm;
out vec4 fragColor;

void main() {
  // Same-size targets read at texel centres: unfiltered.
  ivec2 texel = ivec2(gl_FragCoord.xy);
  vec4 c = texelFetch(curTex, texel, 0);
  vec4 p = texelFetch(prevTex, texel, 0);
  vec4 t = clamp(amin + smoothstep(0.06, 0.35, abs(c - p)), 0.0, 1.0);
  fragColor = warm > 0.5 ? mix(p, c, t) : c;
}
