// One texel of the network's grid: the steadied probability and the guide's statistics
// over the texel's footprint, (mean I, p, mean I*I, mean I * p).
in vec2 uv;
out vec4 fragColor;
uniform sampler2D inputTexture;
uniform sampler2D networkMatte;
uniform sampler2D previousStats;
uniform vec2 maxUV;
uniform vec2 inputHalfTexel;
uniform vec2 statsTexel;
uniform float hasHistory;
uniform float smoothing;

// Enough taps that a 1080p frame's texel footprint (about 8x8 pixels) is not aliased.
const int kTaps = 4;

void main() {
  float sumI = 0.0;
  float sumII = 0.0;
  for (int j = 0; j < kTaps; ++j) {
    for (int i = 0; i < kTaps; ++i) {
      vec2 offset = (vec2(i, j) + 0.5) / float(kTaps) - 0.5;
      vec2 inputUV = clamp((uv + offset * statsTexel) * maxUV, inputHalfTexel, maxUV - inputHalfTexel);
      float I = GuideLuma(KeyedPicture(texture(inputTexture, inputUV)).rgb);
      sumI += I;
      sumII += I * I;
    }
  }
  float meanI = sumI / float(kTaps * kTaps);
  float meanII = sumII / float(kTaps * kTaps);
  float networkP = texture(networkMatte, uv).r;
  float p = networkP;
  // A real change of the picture or of the network's answer is followed at once (no ghost);
  // small ones, the network's flicker and camera noise, are averaged away.
  if (hasHistory > 0.5) {
    vec4 previous = texture(previousStats, uv);
    float change = max(abs(meanI - previous.x) * 6.0, abs(networkP - previous.y) * 1.5);
    float follow = mix(1.0 - smoothing, 1.0, smoothstep(0.15, 0.75, change));
    p = mix(previous.y, networkP, follow);
  }
  fragColor = vec4(meanI, p, meanII, meanI * p);
}
