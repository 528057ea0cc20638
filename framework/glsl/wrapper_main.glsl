// The main program's entry: the look's body between the framework's generic inertia,
// Studio 3D relief and motion reveal.
void main() {
  vec2 uv0 = i_uv / maxUV;
  fxUV = i_uv;
  fxUV0 = i_uv;
#if FX_GENERIC_INERTIA
  if (Inertia > 0.0) {
    vec2 Dm;
    if (fxInertiaPre > 0.5) {
      Dm = texture(inertiaField, clamp(uv0, 0.0, 1.0)).rg;
    } else {
      // Golden-angle disc of nine taps, centre weighted twice; weights sum to 10.
      Dm = 2.0 * inertiaD(uv0);
      for (int k = 1; k < 9; k++) {
        float angle = 2.39996 * float(k);
        float radius = 0.04 * sqrt(float(k) / 8.0);
        Dm += inertiaD(uv0 + vec2(cos(angle) * radius * resolution.y / resolution.x, sin(angle) * radius));
      }
      Dm /= 10.0;
    }
    float dl = length(Dm);
    if (dl > 0.02) Dm *= 0.02 / dl;
    // Tiny displacements vanish, so a body at rest does not jitter.
    Dm *= smoothstep(0.0015, 0.005, dl);
    fxUV = i_uv - Dm * Inertia * maxUV;
  }
#endif
  fxMainVyr();
#if FX_MAKE_3D
  if (Studio_3D > 0.001) {
    fragColor = make3DPM(fragColor, uv0, Studio_3D * 0.9, Studio_3D * 0.6, Studio_3D * 0.7);
  }
#endif
#if FX_MOTION_REVEAL
  if (Motion_Mode > 0.5 && Motion > 0.001) {
    // The reveal field spans the input texture's allocated area, so it is read at i_uv.
    float mv = smoothstep(0.02, 0.5, texture(revealField, i_uv).r);
    fragColor = mix(srcPM(uv0), fragColor, mix(1.0, mv, Motion));
  }
#endif
#ifndef FX_RAW_OUTPUT
  // The host composites premultiplied colour: whatever the steps above did, the output
  // keeps colour within 0..alpha. (Test programs that read values define FX_RAW_OUTPUT.)
  fragColor.a = clamp(fragColor.a, 0.0, 1.0);
  fragColor.rgb = clamp(fragColor.rgb, vec3(0.0), vec3(fragColor.a));
#endif
}
