// The visible part of a picture that can hold colour above white, texel for texel, clipped
// to premultiplied values as the key takes any picture.
out vec4 fragColor;
uniform sampler2D picture;

void main() { fragColor = KeyedPicture(texelFetch(picture, ivec2(gl_FragCoord.xy), 0)); }
