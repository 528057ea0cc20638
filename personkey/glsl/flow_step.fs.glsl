#version 410 core
// One Lucas-Kanade step on one level of the luma pyramid: the motion from the last picture
// to this one, refined from a guess by the least-squares shift of a small window. Motion is
// in the visible frame's coordinates: what is at uv now was at uv - motion.
in vec2 uv;
out vec4 fragColor;
uniform sampler2D current;   // this frame's level: luma and its gradients
uniform sampler2D previous;  // the last frame's
uniform sampler2D guess;
uniform float hasGuess;
uniform vec2 texel;  // of this level

const int kRadius = 3;
// Added to the window's gradient matrix: a flat or noisy window (camera noise averages to
// about 1e-3 here) stays still rather than following its noise.
const float kRegularisation = 1e-3;
// A step beyond a texel or so left the linear model's reach: it is cut back.
const float kLongestStep = 1.0;

void main() {
  vec2 start = hasGuess > 0.5 ? texture(guess, uv).xy : vec2(0.0);
  vec3 gradients = vec3(0.0);  // sums of Ix Ix, Ix Iy, Iy Iy
  vec2 mismatch = vec2(0.0);   // sums of Ix It, Iy It
  for (int j = -kRadius; j <= kRadius; ++j) {
    for (int i = -kRadius; i <= kRadius; ++i) {
      vec2 at = uv + vec2(i, j) * texel;
      vec3 now = texture(current, at).xyz;
      vec3 before = texture(previous, at - start).xyz;
      // The gradient of both pictures, the last one moved by the guess: their mean keeps
      // the step right over a longer reach than either alone.
      vec2 gradient = 0.5 * (now.yz + before.yz);
      gradients += vec3(gradient.x * gradient.x, gradient.x * gradient.y, gradient.y * gradient.y);
      mismatch += gradient * (now.x - before.x);
    }
  }
  float a = gradients.x + kRegularisation, b = gradients.y, d = gradients.z + kRegularisation;
  // The last picture moved by the step matches this one: grad . step = -It, in texels.
  vec2 step = -vec2(d * mismatch.x - b * mismatch.y, a * mismatch.y - b * mismatch.x) / (a * d - b * b);
  step *= min(1.0, kLongestStep / max(length(step), 1e-9));
  fragColor = vec4(start + step * texel, 0.0, 1.0);
}
