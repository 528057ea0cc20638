// The tracks' matte steadied against the last frame's where it is unsure: a pixel near 0.5
// keeps 70 % of its last value, a confident one none (the pose runtime's smoothing), so a
// still person's edge does not shimmer and a moving one leaves no trail.
out vec4 fragColor;
uniform sampler2D tracksUnion;
uniform float hasUnion;  // 0: no track ran, nothing is keyed
uniform sampler2D previousMatte;
uniform float hasPrevious;

void main() {
  ivec2 texel = ivec2(gl_FragCoord.xy);
  float p = hasUnion > 0.5 ? texelFetch(tracksUnion, texel, 0).r : 0.0;
  if (hasPrevious > 0.5) {
    float t = p - 0.5;
    float x = t * t;
    float certainty = min(1.0, x * (5.68842 + x * (-0.748699 + x * (-57.8051 + x * (291.309 - 624.717 * x)))));
    p += (texelFetch(previousMatte, texel, 0).r - p) * (1.0 - certainty) * 0.7;
  }
  fragColor = vec4(p, 0.0, 0.0, 1.0);
}
