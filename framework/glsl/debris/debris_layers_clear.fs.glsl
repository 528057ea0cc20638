// Empties the four layer targets over the areas pieces and shadows draw in this frame.
layout(location = 0) out vec4 front;
layout(location = 1) out vec4 back;
layout(location = 2) out vec4 glowFront;
layout(location = 3) out vec4 glowBack;

void main() {
  front = back = glowFront = glowBack = vec4(0.0);
}
