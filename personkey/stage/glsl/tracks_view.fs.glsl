// The setting-up view: the picture with each live track's crop outlined in its slot's colour
// and the body points its landmark model sees as dots. Rows of the output run up the frame.
in vec2 uv;
out vec4 fragColor;
uniform sampler2D picture;
uniform sampler2D trackState;
uniform vec2 maxUV;
uniform vec2 pictureHalfTexel;
uniform float aspect;
uniform float pixelsPerUnit;  // output pixels per frame unit (the output's height)

const vec3 kSlotColours[4] = vec3[4](vec3(0.2, 1.0, 0.3), vec3(1.0, 0.3, 0.9), vec3(0.2, 0.7, 1.0), vec3(1.0, 0.8, 0.1));
const float kLineWidth = 1.5;  // output pixels either side of an outline
const float kDotRadius = 3.0;  // output pixels
const float kSeenPoint = 0.5;  // visibility and presence a dot needs

void main() {
  // Up to the picture's last texel centres: a larger texture's padding never blends in.
  vec4 colour = texture(picture, clamp(uv * maxUV, pictureHalfTexel, maxUV - pictureHalfTexel));
  vec2 p = vec2(uv.x * aspect, 1.0 - uv.y);
  for (int slot = 0; slot < kTrackSlots; ++slot) {
    if (!TrackLive(trackState, slot)) continue;
    vec3 mark = kSlotColours[slot % 4];
    vec4 crop = TrackField(trackState, kCropField, slot);
    vec2 inCrop = abs(CropFromFrame(crop, p) - 0.5) * crop.z * pixelsPerUnit;
    float halfSide = 0.5 * crop.z * pixelsPerUnit;
    float edge = max(inCrop.x, inCrop.y);
    if (edge > halfSide - kLineWidth && edge < halfSide + kLineWidth) colour = vec4(mark, 1.0);
    for (int point = 0; point < kBodyPoints; ++point) {
      vec4 body = TrackField(trackState, kFirstPointField + point, slot);
      if (min(body.z, body.w) < kSeenPoint) continue;
      if (distance(body.xy, p) * pixelsPerUnit < kDotRadius) colour = vec4(mix(mark, vec3(1.0), 0.6), 1.0);
    }
  }
  fragColor = colour;
}
