uniform sampler2D steadyStats;
uniform sampler2D guideCoefficients;
uniform sampler2D networkAnswer;  // the last answer as the network gave it
uniform vec2 frameFromInput;
uniform float refined;
uniform vec2 maxUV;
uniform vec2 inputTexel;

// Up to the picture's last texel centres: a larger texture's padding never blends in, even
// where the output enlarges the picture.
vec2 WithinPicture(vec2 uv) { return clamp(uv, 0.5 * inputTexel, maxUV - 0.5 * inputTexel); }

// The picture as the guide reads it: two bilinear taps half a pixel either way, seven
// pixels around this one, so a camera's noise does not flicker the sharp edge the
// refinement draws (its slope multiplies the guide's noise).
vec3 GuideColour(vec2 uv) {
  vec2 halfPixel = 0.5 * inputTexel;
  return 0.5 * (texture(inputTexture, WithinPicture(uv + halfPixel)).rgb +
                texture(inputTexture, WithinPicture(uv - halfPixel)).rgb);
}

void main() {
  vec4 picture = KeyedPicture(texture(inputTexture, WithinPicture(i_uv)));
  vec2 frameUV = i_uv * frameFromInput;
  float coarse = texture(steadyStats, frameUV).y;
  float probability = coarse;
  // Unrefined frames leave the coefficients stale: they must not be read at all.
  if (refined > 0.5) {
    probability = mix(coarse, GuidedProbability(guideCoefficients, frameUV, GuideColour(i_uv)), Edge_Refinement);
  }
  float matte = HardenMatte(probability, Threshold, Hardness);
  if (View > 1.5) {
    fragColor = vec4(vec3(texture(networkAnswer, frameUV).r), 1.0);
  } else if (View > 0.5) {
    fragColor = vec4(vec3(matte * picture.a), 1.0);
  } else {
    fragColor = picture * matte;
  }
}
