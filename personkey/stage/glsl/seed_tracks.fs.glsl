// The track state after a detection: each free slot below the performers' count takes the
// next strongest candidate that no live track holds already (the first free slot the
// strongest), the detector's leaders first, then the selfie answer's blobs.
out vec4 fragColor;
uniform sampler2D trackState;
uniform sampler2D candidates;  // the candidates pass's output
uniform sampler2D blobs;       // the blob candidates pass's output
uniform float hasBlobs;
uniform int performers;

// Candidate i: the detector's anchors, then the blob bands. Row 0 the crop, row 1 the score.
vec4 Candidate(int i, int row) {
  if (i < kAnchorCount) return texelFetch(candidates, ivec2(i, row), 0);
  return hasBlobs > 0.5 ? texelFetch(blobs, ivec2(i - kAnchorCount, row), 0) : vec4(0.0);
}

// A blob's crop is centred on the keyed extent, not the hip: it holds the same person as a
// crop whose centre lies within a quarter of the larger side.
bool Holds(vec4 held, vec4 crop, bool blob) {
  return blob ? distance(held.xy, crop.xy) < 0.25 * max(held.z, crop.z) : SamePerson(held, crop);
}

bool HeldByLiveTrack(vec4 crop, bool blob) {
  for (int k = 0; k < kTrackSlots; ++k) {
    if (TrackLive(trackState, k) && Holds(TrackField(trackState, kCropField, k), crop, blob)) return true;
  }
  return false;
}

// The rank-th strongest candidate no track holds (ties to the lower index); -1 when there
// are fewer.
int Pick(int rank) {
  float bound = 2.0;
  int boundIndex = -1;
  vec4 picked[kTrackSlots];  // the stronger picks of this pass: a blob on one of them is no new person
  for (int r = 0; r <= rank; ++r) {
    float best = 0.0;
    int bestIndex = -1;
    for (int i = 0; i < kAnchorCount + kBlobBands; ++i) {
      float score = Candidate(i, 1).x;
      bool weaker = score < bound || (score == bound && i > boundIndex);
      if (score <= best || !weaker) continue;
      vec4 crop = Candidate(i, 0);
      bool blob = i >= kAnchorCount;
      bool taken = HeldByLiveTrack(crop, blob);
      for (int k = 0; k < r; ++k) taken = taken || (blob && Holds(picked[k], crop, true));
      if (taken) continue;
      best = score;
      bestIndex = i;
    }
    if (bestIndex < 0) return -1;
    bound = best;
    boundIndex = bestIndex;
    picked[r] = Candidate(bestIndex, 0);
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
    fragColor = Candidate(chosen, 0);
  } else {
    fragColor = texel.x == kStatusField ? vec4(1.0, 0.0, 0.0, kSettlingRuns) : vec4(0.0);
  }
}
