// Seeds the detector may miss (a bent-over body, an odd pose): the blobs of the whole-frame
// selfie answer. One texel per column band of the frame; a band whose keyed rows are the most
// among its neighbours' proposes an upright crop around the keyed rows' extent. Row 0: the
// crop in frame units; row 1: its score, below every detection's, 0 for the other bands.
// The landmark model's presence then decides whether it holds a person.
out vec4 fragColor;
uniform sampler2D selfie;  // probability in R over the whole frame, rows up the frame
uniform float aspect;

const int kRows = 64;
const int kSamplesPerBand = 4;
const int kNeighbours = 2;
const int kMinimumRows = 4;  // about a twentieth of the frame's height

// Keyed rows of a band: how many, the highest and the lowest (frame y, down); and the keyed
// samples' summed x (frame units) and their number.
void Band(int band, out vec3 rows, out vec2 xs) {
  rows = vec3(0.0, 2.0, -1.0);
  xs = vec2(0.0);
  for (int r = 0; r < kRows; ++r) {
    float y = (float(r) + 0.5) / float(kRows);
    bool keyed = false;
    for (int s = 0; s < kSamplesPerBand; ++s) {
      float u = (float(band) + (float(s) + 0.5) / float(kSamplesPerBand)) / float(kBlobBands);
      if (texture(selfie, vec2(u, 1.0 - y)).r > 0.5) {
        keyed = true;
        xs += vec2(u * aspect, 1.0);
      }
    }
    if (keyed) rows = vec3(rows.x + 1.0, min(rows.y, y - 0.5 / float(kRows)), max(rows.z, y + 0.5 / float(kRows)));
  }
}

void main() {
  int band = int(gl_FragCoord.x);
  vec3 rows;
  vec2 xs;
  Band(band, rows, xs);
  fragColor = vec4(0.0);
  if (rows.x < float(kMinimumRows)) return;
  // The band with the most keyed rows among its neighbours speaks for them all.
  float top = rows.y, bottom = rows.z;
  vec2 allXs = xs;
  for (int k = -kNeighbours; k <= kNeighbours; ++k) {
    int other = band + k;
    if (k == 0 || other < 0 || other >= kBlobBands) continue;
    vec3 otherRows;
    vec2 otherXs;
    Band(other, otherRows, otherXs);
    if (otherRows.x > rows.x || (otherRows.x == rows.x && other < band)) return;
    if (otherRows.x > 0.0) top = min(top, otherRows.y), bottom = max(bottom, otherRows.z);
    allXs += otherXs;
  }
  float height = bottom - top;
  // The body's circle reaches about half its height from the middle: the crop rule's square.
  vec4 crop = vec4(allXs.x / allXs.y, 0.5 * (top + bottom), 2.0 * 0.55 * height * kCropScale, 0.0);
  fragColor = int(gl_FragCoord.y) == 0 ? crop : vec4(kBlobScore * min(1.0, rows.x / float(kRows)), 0.0, 0.0, 0.0);
}
