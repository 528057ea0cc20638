// The visible part of the picture stretched to the input tensor: bilinear at the tensor's
// pixel centres, clamped to the visible part, straight RGB from premultiplied, row 0 the
// picture's top.
uniform sampler2D picture;
uniform vec2 visible;  // the largest texture coordinates that show the picture
layout(location = 0) out vec4 result;

// A texel clipped to a premultiplied value: an over-bright picture (a 16-bit composition)
// counts as its brightest in-range colour.
vec4 Premultiplied(vec4 texel) {
  float alpha = clamp(texel.a, 0.0, 1.0);
  return vec4(clamp(texel.rgb, vec3(0.0), vec3(alpha)), alpha);
}

void main() {
  ivec2 p = TensorPixel();
  vec2 pictureSize = vec2(textureSize(picture, 0)) * visible;
  ivec2 last = max(ivec2(pictureSize + 0.5) - 1, ivec2(0));
  vec2 at = (vec2(p) + 0.5) * (pictureSize / vec2(outputSize)) - 0.5;
  at.y = pictureSize.y - 1.0 - at.y;  // GL rows count from the bottom
  vec2 below = floor(at);
  vec2 f = at - below;
  ivec2 lo = clamp(ivec2(below), ivec2(0), last);
  ivec2 hi = clamp(ivec2(below) + 1, ivec2(0), last);
  vec4 a = Premultiplied(texelFetch(picture, lo, 0));
  vec4 b = Premultiplied(texelFetch(picture, ivec2(hi.x, lo.y), 0));
  vec4 c = Premultiplied(texelFetch(picture, ivec2(lo.x, hi.y), 0));
  vec4 d = Premultiplied(texelFetch(picture, hi, 0));
  vec4 top = a + (b - a) * f.x;
  vec4 bottom = c + (d - c) * f.x;
  vec4 premultiplied = top + (bottom - top) * f.y;
  vec3 rgb = premultiplied.a > 0.0 ? clamp(premultiplied.rgb / premultiplied.a, 0.0, 1.0) : vec3(0.0);
  result = vec4(rgb, 0.0);
}
