#version 410 core
// One Lucas-Kanade step on one level of the luma pyramid: the motion from the last picture
// to this one, refined from a guess by the least-squares shift of a small window. Motion is
// in the visible frame's coordinates: what is at uv now was at uv - motion.
in vec2 uv;
out vec4 fragColor;
uniform sampler2D current;
uniform sampler2D previous;
uniform sampler2D guess;
uniform float hasGuess;
uniform vec2 texel;  // of this level

const int kRadius = 2;
// Added to the window's gradient matrix: a flat or noisy window (camera noise averages to
// about 1e-3 here) stays still rather than following its noise.
const float kRegularisation = 1e-4;
// A step beyond a texel or so left the linear model's reach: it is cut back.
const float kLongestStep = 1.5;

void main() {
  vec2 start = hasGuess > 0.5 ? texture(guess, uv).xy : vec2(0.0);
  vec3 gradients = vec3(0.0);  // sums of Ix Ix, Ix Iy, Iy Iy
  vec2 mismatch = vec2(0.0);   // sums of Ix It, Iy It
  vec2 dx = vec2(texel.x, 0.0), dy = vec2(0.0, texel.y);
  for (int j = -kRadius; j <= kRadius; ++j) {
    for (int i = -kRadius; i <= kRadius; ++i) {
      vec2 at = uv + vec2(i, j) * texel;
      vec2 from = at - start;
      // The gradient of both pictures, the last one moved by the guess: a mean of the two
      // keeps the step right over a longer reach than either alone.
      float ix = 0.25 * (texture(current, at + dx).r - texture(current, at - dx).r +
                         texture(previous, from + dx).r - texture(previous, from - dx).r);
      float iy = 0.25 * (texture(current, at + dy).r - texture(current, at - dy).r +
                         texture(previous, from + dy).r - texture(previous, from - dy).r);
      float it = texture(current, at).r - texture(previous, from).r;
      gradients += vec3(ix * ix, ix * iy, iy * iy);
      mismatch += vec2(ix, iy) * it;
    }
  }
  float a = gradients.x + kRegularisation, b = gradients.y, d = gradients.z + kRegularisation;
  // The last picture moved by the step matches this one: grad . step = -It, in texels.
  vec2 step = -vec2(d * mismatch.x - b * mismatch.y, a * mismatch.y - b * mismatch.x) / (a * d - b * b);
  step *= min(1.0, kLongestStep / max(length(step), 1e-9));
  fragColor = vec4(start + step * texel, 0.0, 1.0);
}
