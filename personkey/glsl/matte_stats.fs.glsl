// One texel of the network's grid: the steadied probability and the guide's statistics
// over the texel's footprint, (mean I, p, mean I*I, mean I * p).
in vec2 uv;
out vec4 fragColor;
uniform sampler2D inputTexture;
uniform sampler2D networkMatte;
uniform sampler2D previousStats;
uniform sampler2D answerMotion;
uniform sampler2D frameMotion;
uniform float answerMoved;
uniform float frameMoved;
uniform vec2 maxUV;
uniform vec2 inputHalfTexel;
uniform vec2 statsTexel;
uniform float hasHistory;
uniform float smoothing;

// Enough taps that a 1080p frame's texel footprint (about 8x8 pixels) is not aliased.
const int kTaps = 4;
// At the calmest setting: the band a still texel's answer may flicker in without moving
// it, and the share of the rest of the way it creeps each frame (0.96^90 leaves 3 %).
const float kWidestBand = 0.25;
const float kSlowestCreep = 0.04;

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
  // The answer and the history are taken from where the picture was when they were made.
  vec2 sinceAnswer = answerMoved > 0.5 ? texture(answerMotion, uv).xy : vec2(0.0);
  vec2 sinceLastFrame = frameMoved > 0.5 ? texture(frameMotion, uv).xy : vec2(0.0);
  float networkP = texture(networkMatte, uv - sinceAnswer).r;
  float p = networkP;
  // Where the picture moved, or the network changed its mind by much, the answer is
  // followed at once (no ghost). Where the picture stands still, the
  // network's flicker (camera noise, parts it half believes) is held back: the matte moves
  // only as far as the answer leaves a band around it, then creeps towards the answer by a
  // share the setting lowers but never to 0, so it always settles.
  if (hasHistory > 0.5) {
    vec4 previous = texture(previousStats, uv - sinceLastFrame);
    // Measured motion of a pixel or more a frame is real (camera noise moves it by a
    // fraction of one); what still changes after the move is followed as well.
    vec2 pictureSize = maxUV / (2.0 * inputHalfTexel);
    float moving = max(smoothstep(0.5, 1.5, length(sinceLastFrame * pictureSize)),
                       max(smoothstep(0.02, 0.08, abs(meanI - previous.x)),
                           smoothstep(0.3, 0.6, abs(networkP - previous.y))));
    // The setting's fourth root: most of the calm comes early, at the default already; the
    // picture's measured motion, not the setting, keeps a moving person from trailing.
    float s = sqrt(sqrt(clamp(smoothing, 0.0, 1.0)));
    float band = kWidestBand * s;
    float held = clamp(previous.y, networkP - band, networkP + band);
    float still = mix(held, networkP, pow(kSlowestCreep, s));
    p = mix(still, networkP, moving);
  }
  fragColor = vec4(meanI, p, meanII, meanI * p);
}
