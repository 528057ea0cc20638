// The frame's matte so far with one more track's: its segmentation warped back through the
// inverse crop (nothing outside the crop), where its presence holds. Texel rows run up the
// frame, as the matte passes read them.
out vec4 fragColor;
uniform sampler2D trackState;
uniform sampler2DArray segmentation;  // [1, 256, 256, 1]: logits of the crop
uniform sampler2DArray presence;      // [1, 1]
uniform sampler2D previousUnion;
uniform float hasPrevious;
uniform int slot;
uniform float aspect;
uniform vec2 gridSize;

float CropProbability(vec2 uv) {
  // Bilinear over probabilities, as the runtime resamples its mask.
  vec2 position = clamp(uv * float(kSegmentationSize) - 0.5, vec2(0.0), vec2(float(kSegmentationSize - 1)));
  ivec2 base = ivec2(floor(position));
  ivec2 far = min(base + 1, ivec2(kSegmentationSize - 1));
  vec2 f = position - vec2(base);
  float p00 = Logistic(TensorValue(segmentation, base, 0));
  float p10 = Logistic(TensorValue(segmentation, ivec2(far.x, base.y), 0));
  float p01 = Logistic(TensorValue(segmentation, ivec2(base.x, far.y), 0));
  float p11 = Logistic(TensorValue(segmentation, far, 0));
  return mix(mix(p00, p10, f.x), mix(p01, p11, f.x), f.y);
}

void main() {
  ivec2 texel = ivec2(gl_FragCoord.xy);
  float before = hasPrevious > 0.5 ? texelFetch(previousUnion, texel, 0).r : 0.0;
  fragColor = vec4(before, 0.0, 0.0, 1.0);
  if (!TrackLive(trackState, slot) || TensorValue(presence, ivec2(0), 0) < kPresenceThreshold) return;
  vec2 frame = vec2(gl_FragCoord.x / gridSize.x * aspect, 1.0 - gl_FragCoord.y / gridSize.y);
  vec2 uv = CropFromFrame(TrackField(trackState, kCropField, slot), frame);
  if (any(lessThan(uv, vec2(0.0))) || any(greaterThan(uv, vec2(1.0)))) return;
  fragColor.r = max(before, CropProbability(uv));
}
