// Shared by the matte passes and the key's main program: both must see the same guide.
float GuideLuma(vec3 rgb) { return dot(rgb, vec3(0.299, 0.587, 0.114)); }

// The host's picture as the key takes it: premultiplied, alpha within 0..1 and colour within
// 0..alpha, as the light body's output is. An over-bright input (a 16-bit composition) is
// clipped there rather than passed on as colour above alpha.
vec4 KeyedPicture(vec4 texel) {
  float alpha = clamp(texel.a, 0.0, 1.0);
  return vec4(clamp(texel.rgb, vec3(0.0), vec3(alpha)), alpha);
}

// The fast guided filter's last step: the averaged coefficients (a, b) of the low-resolution
// grid, bilinearly enlarged, applied to the full-resolution guide.
float GuidedProbability(sampler2D coefficients, vec2 frameUV, vec3 rgb) {
  vec2 ab = texture(coefficients, frameUV).xy;
  return clamp(ab.x * GuideLuma(rgb) + ab.y, 0.0, 1.0);
}

// hardness 0 keeps the probability's own soft ramp; 1 makes a near-binary edge at the
// threshold. The threshold's ends stay inside what the network answers, and the ramp never
// leaves 0..1: at 0 the background it rejects stays clear (no veil) while whatever it half
// believes is kept; at 1 only what it is sure of is kept, and kept whole.
float HardenMatte(float probability, float threshold, float hardness) {
  float halfWidth = mix(0.5, 0.01, clamp(hardness, 0.0, 1.0));
  float centre = mix(0.15, 0.85, clamp(threshold, 0.0, 1.0));
  return smoothstep(max(centre - halfWidth, 0.05), min(centre + halfWidth, 0.95), probability);
}
