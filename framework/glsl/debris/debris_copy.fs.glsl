// The effect frame where no piece draws (filtered: it may be smaller than the output).
in vec2 uv;
out vec4 fragColor;

uniform sampler2D fxTex;

void main() { fragColor = texture(fxTex, uv); }
