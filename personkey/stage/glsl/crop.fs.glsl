// The landmark model's input: a track's rotated square of the frame, edges clamped, RGB in
// [0, 1]. Tensor row 0 is the crop's top.
out vec4 fragColor;
uniform sampler2D picture;
uniform sampler2D trackState;
uniform int slot;
uniform vec2 maxUV;
uniform vec2 pictureHalfTexel;
uniform float aspect;

void main() {
  vec4 crop = TrackField(trackState, kCropField, slot);
  vec2 frame = FrameFromCrop(crop, gl_FragCoord.xy / float(kLandmarkInputSize));
  fragColor = vec4(PictureAt(picture, frame, aspect, maxUV, pictureHalfTexel), 0.0);
}
