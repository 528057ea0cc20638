// Debris randomness. Every random number of the simulation and the drawing is h21 of a piece
// index and a frame seed, so the stages of one frame agree and every frame draws anew.
// fract(p * K) is taken as fract(fract(p) * K + fract(floor(p) * fract(K))): equal in exact
// arithmetic, but in 32-bit floats the direct product loses the fraction once p reaches the
// thousands (the seed and the debris clock do), and the numbers would stop changing.
vec2 h21Reduced(vec2 p) {
  const vec2 K = vec2(123.34, 456.21);
  vec2 whole = floor(p);
  return fract((p - whole) * K + fract(whole * fract(K)));
}

float h21(vec2 p) {
  p = h21Reduced(p);
  p += dot(p, p + 45.32);
  return fract(p.x * p.y);
}

float h21(float a, float b) { return h21(vec2(a, b)); }
