// The detector's input: the whole frame letterboxed into its square, values in [-1, 1], a
// zero border. Tensor row 0 is the square's top.
out vec4 fragColor;
uniform sampler2D picture;
uniform vec2 maxUV;
uniform vec2 pictureHalfTexel;
uniform float aspect;

void main() {
  float side = max(aspect, 1.0);
  vec2 frame = gl_FragCoord.xy / float(kDetectorInputSize) * side - (vec2(side) - vec2(aspect, 1.0)) * 0.5;
  if (any(lessThan(frame, vec2(0.0))) || any(greaterThan(frame, vec2(aspect, 1.0)))) {
    fragColor = vec4(0.0);
    return;
  }
  fragColor = vec4(PictureAt(picture, frame, aspect, maxUV, pictureHalfTexel) * 2.0 - 1.0, 0.0);
}
