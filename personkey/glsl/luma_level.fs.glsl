// One level of the motion's luma pyramid: the mean luma over each texel's footprint in the
// source (the host's picture, or the level below), from taps x taps bilinear taps.
in vec2 uv;
out vec4 fragColor;
uniform sampler2D source;
uniform vec2 maxUV;       // the source's visible part
uniform vec2 footprint;   // one texel of this level, in the visible part's coordinates
uniform int taps;

void main() {
  vec2 start = uv - 0.5 * footprint;
  // Up to the source's last texel centre: a larger texture's padding never blends in.
  vec2 last = maxUV - 0.5 / vec2(textureSize(source, 0));
  float sum = 0.0;
  for (int j = 0; j < taps; ++j) {
    for (int i = 0; i < taps; ++i) {
      vec2 at = start + (vec2(i, j) + 0.5) / float(taps) * footprint;
      sum += GuideLuma(KeyedPicture(texture(source, min(at * maxUV, last))).rgb);
    }
  }
  float luma = sum / float(taps * taps);
  fragColor = vec4(luma, luma, luma, 1.0);
}
