// The track state after a detection: each free slot below the performers' count takes the
// next strongest leader that no live track holds already (the first free slot the strongest).
out vec4 fragColor;
uniform sampler2D trackState;
uniform sampler2D candidates;  // the candidates pass's output
uniform int performers;

bool HeldByLiveTrack(vec4 crop) {
  for (int k = 0; k < kTrackSlots; ++k) {
    if (TrackLive(trackState, k) && SamePerson(crop, TrackField(trackState, kCropField, k))) return true;
  }
  return false;
}

// The anchor of the rank-th strongest leader no track holds (ties to the lower anchor); -1
// when there are fewer.
int Pick(int rank) {
  float bound = 2.0;
  int boundIndex = -1;
  for (int r = 0; r <= rank; ++r) {
    float best = 0.0;
    int bestIndex = -1;
    for (int i = 0; i < kAnchorCount; ++i) {
      float score = texelFetch(candidates, ivec2(i, 1), 0).x;
      bool weaker = score < bound || (score == bound && i > boundIndex);
      if (score <= best || !weaker || HeldByLiveTrack(texelFetch(candidates, ivec2(i, 0), 0))) continue;
      best = score;
      bestIndex = i;
    }
    if (bestIndex < 0) return -1;
    bound = best;
    boundIndex = bestIndex;
  }
  return boundIndex;
}

void main() {
  ivec2 texel = ivec2(gl_FragCoord.xy);
  int slot = texel.y;
  fragColor = texelFetch(trackState, texel, 0);
  if (slot >= performers || TrackLive(trackState, slot)) return;
  int rank = 0;
  for (int k = 0; k < slot; ++k) rank += TrackLive(trackState, k) ? 0 : 1;
  int chosen = Pick(rank);
  if (chosen < 0) return;
  if (texel.x == kCropField) {
    fragColor = texelFetch(candidates, ivec2(chosen, 0), 0);
  } else {
    fragColor = texel.x == kStatusField ? vec4(1.0, 0.0, 0.0, kSettlingRuns) : vec4(0.0);
  }
}
