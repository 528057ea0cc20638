// Frame units (1 is the frame's height, x right over [0, aspect], y down) and the crops of
// stage_geometry.h; the constants come before this from the C++ that owns them.

// A crop: (centre x, centre y, side, angle).
vec2 FrameFromCrop(vec4 crop, vec2 uv) {
  float c = cos(crop.w), s = sin(crop.w);
  vec2 d = (uv - 0.5) * crop.z;
  return crop.xy + vec2(c * d.x - s * d.y, s * d.x + c * d.y);
}

vec2 CropFromFrame(vec4 crop, vec2 p) {
  float c = cos(crop.w), s = sin(crop.w);
  vec2 d = p - crop.xy;
  return vec2(c * d.x + s * d.y, -s * d.x + c * d.y) / crop.z + 0.5;
}

vec4 CropFromAxis(vec2 hip, vec2 top) {
  vec2 d = top - hip;
  return vec4(hip, 2.0 * length(d) * kCropScale, atan(d.x, -d.y));
}

bool SamePerson(vec4 a, vec4 b) {
  float larger = max(a.z, b.z);
  return distance(a.xy, b.xy) < kSamePersonDistance * larger && min(a.z, b.z) >= kSamePersonSideRatio * larger;
}

float Logistic(float x) { return 1.0 / (1.0 + exp(-clamp(x, -kScoreClip, kScoreClip))); }

// A graph output as the network runner leaves it: a 2D array texture, texel (x, y) the
// tensor's pixel (x, y) (row 0 the top), four channels a layer.
float TensorValue(sampler2DArray tensor, ivec2 pixel, int channel) {
  return texelFetch(tensor, ivec3(pixel, channel / 4), 0)[channel % 4];
}

// The picture at frame point p (clamped to its edge), not premultiplied; black where it is
// transparent.
vec3 PictureAt(sampler2D picture, vec2 p, float aspect, vec2 maxUV, vec2 halfTexel) {
  vec2 uv = clamp(vec2(p.x / aspect, 1.0 - p.y) * maxUV, halfTexel, maxUV - halfTexel);
  vec4 texel = texture(picture, uv);
  return texel.a > 0.0 ? texel.rgb / texel.a : vec3(0.0);
}

vec4 TrackField(sampler2D trackState, int field, int slot) { return texelFetch(trackState, ivec2(field, slot), 0); }
bool TrackLive(sampler2D trackState, int slot) { return TrackField(trackState, kStatusField, slot).x > 0.5; }
