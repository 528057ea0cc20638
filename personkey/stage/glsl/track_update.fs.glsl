// One slot's state after its landmark run. Presence below the threshold ends the track.
// Otherwise its two auxiliary points, brought from the crop into the frame, are one-euro
// filtered and make the next crop; a track on the same person as an older one ends. The
// body's points are kept as measured, for the views.
out vec4 fragColor;
uniform sampler2D trackState;
uniform sampler2DArray landmarks;  // [1, 39 * 5]
uniform sampler2DArray presence;   // [1, 1]
uniform int slot;
uniform float dt;                  // seconds since the slot's last run

vec2 CropPoint(int point) {
  int channel = point * kValuesPerPoint;
  return vec2(TensorValue(landmarks, ivec2(0), channel), TensorValue(landmarks, ivec2(0), channel + 1)) /
         float(kLandmarkInputSize);
}

vec4 Alpha(vec4 cutoff) { return 1.0 / (1.0 + 1.0 / (2.0 * 3.14159265 * cutoff * dt)); }

void main() {
  ivec2 texel = ivec2(gl_FragCoord.xy);
  fragColor = texelFetch(trackState, texel, 0);
  vec4 status = TrackField(trackState, kStatusField, slot);
  if (texel.y != slot || status.x < 0.5) return;

  float present = TensorValue(presence, ivec2(0), 0);
  if (present < kPresenceThreshold) {
    if (texel.x == kStatusField) fragColor = vec4(0.0, present, 0.0, 0.0);
    return;
  }
  vec4 crop = TrackField(trackState, kCropField, slot);
  vec4 raw = vec4(FrameFromCrop(crop, CropPoint(kAuxiliaryHip)), FrameFromCrop(crop, CropPoint(kAuxiliaryTop)));
  vec4 value = raw;
  vec4 speed = vec4(0.0);
  bool settling = status.w > 0.5;
  if (!settling) {
    float objectScale = max(0.5 * (abs(raw.x - raw.z) + abs(raw.y - raw.w)), 1e-3);
    vec4 rawSpeed = (raw - TrackField(trackState, kLastRawField, slot)) / (objectScale * dt);
    speed = TrackField(trackState, kSpeedField, slot);
    speed += (rawSpeed - speed) * Alpha(vec4(kOneEuroDerivativeCutoff));
    value = TrackField(trackState, kValueField, slot);
    value += (raw - value) * Alpha(kOneEuroMinCutoff + kOneEuroBeta * abs(speed));
  }
  vec4 next = CropFromAxis(value.xy, value.zw);

  bool live = true;
  for (int k = 0; k < kTrackSlots; ++k) {
    vec4 other = TrackField(trackState, kStatusField, k);
    bool older = other.z > status.z || (other.z == status.z && k < slot);
    if (k != slot && other.x > 0.5 && older && SamePerson(next, TrackField(trackState, kCropField, k))) live = false;
  }
  if (texel.x == kCropField) fragColor = next;
  if (texel.x == kStatusField) fragColor = vec4(live ? 1.0 : 0.0, present, status.z + 1.0, max(status.w - 1.0, 0.0));
  if (texel.x == kLastRawField) fragColor = raw;
  if (texel.x == kValueField) fragColor = value;
  if (texel.x == kSpeedField) fragColor = speed;
  if (texel.x >= kFirstPointField) {
    int point = texel.x - kFirstPointField;
    int channel = point * kValuesPerPoint;
    fragColor = vec4(FrameFromCrop(crop, CropPoint(point)), Logistic(TensorValue(landmarks, ivec2(0), channel + 3)),
                     Logistic(TensorValue(landmarks, ivec2(0), channel + 4)));
  }
}
