// The final picture over the areas pieces and shadows draw in: the effect frame with the
// layers the pieces left around it. Behind the body's plane: the pieces, their glow and the
// floor's contact shadows; in front: the pieces and their glow. Where areas overlap a pixel
// is written more than once, with the same value each time. LAYERS and GLOWS (0 or 1,
// defined in front) say whether the material's pieces leave colour and glow: the targets
// they leave empty are not read.
out vec4 fragColor;

uniform sampler2D fxTex;
uniform sampler2D frontTex;      // pieces in front, premultiplied
uniform sampler2D backTex;       // pieces behind, premultiplied
uniform sampler2D glowFrontTex;  // rgb glow of the pieces in front; a the floor shadow
uniform sampler2D glowBackTex;   // rgb glow of the pieces behind
uniform ivec2 viewOrigin;  // window position of the output's first pixel
uniform vec2 viewSize;     // output pixels

void main() {
  vec2 uv = (gl_FragCoord.xy - vec2(viewOrigin)) / viewSize;
  ivec2 texel = ivec2(gl_FragCoord.xy) - viewOrigin;
  vec4 f = texture(fxTex, uv);
#if LAYERS
  vec4 front = texelFetch(frontTex, texel, 0);
  vec4 back = texelFetch(backTex, texel, 0);
#else
  vec4 front = vec4(0.0), back = vec4(0.0);
#endif
  vec4 glowFront = texelFetch(glowFrontTex, texel, 0);
#if GLOWS
  vec3 glowF = glowFront.rgb;
  vec3 glowB = texelFetch(glowBackTex, texel, 0).rgb;
#else
  vec3 glowF = vec3(0.0), glowB = vec3(0.0);
#endif
  vec4 gB = vec4(glowB, clamp(max(max(glowB.r, glowB.g), glowB.b), 0.0, 1.0));
  vec4 gF = vec4(glowF, clamp(max(max(glowF.r, glowF.g), glowF.b), 0.0, 1.0));
  vec4 behind = back + gB * (1.0 - back.a);
  behind = behind + vec4(0.0, 0.0, 0.0, glowFront.a) * (1.0 - behind.a);
  vec4 res = f + behind * (1.0 - f.a);
  vec4 infront = front + gF * (1.0 - front.a);
  vec4 o = infront + res * (1.0 - infront.a);
  o.a = clamp(o.a, 0.0, 1.0);
  fragColor = vec4(clamp(o.rgb, vec3(0.0), vec3(o.a)), o.a);
}
