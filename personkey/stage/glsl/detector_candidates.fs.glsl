// One texel per detector anchor. A candidate above the threshold that no stronger one
// overlaps leads: it averages the keypoints of every candidate overlapping it, weighted by
// score. Row 0: the leader's crop in frame units; row 1: its score (0 for the rest).
out vec4 fragColor;
uniform sampler2DArray boxes;   // [1, anchors, 12]: box centre, size, keypoints, input pixels
uniform sampler2DArray scores;  // [1, anchors, 1]: logits
uniform float aspect;

vec2 Anchor(int i) {
  // 28x28 cells of 2 anchors, 14x14 of 2, then 7x7 of 6.
  int cells = i < 1568 ? 28 : (i < 1960 ? 14 : 7);
  int cell = i < 1568 ? i / 2 : (i < 1960 ? (i - 1568) / 2 : (i - 1960) / 6);
  return (vec2(cell % cells, cell / cells) + 0.5) / float(cells);
}

float Score(int i) { return Logistic(TensorValue(scores, ivec2(i, 0), 0)); }

vec4 Values(int i, int layer) { return texelFetch(boxes, ivec3(i, 0, layer), 0); }

float Overlap(vec4 a, vec4 b) {
  vec2 low = max(a.xy - a.zw * 0.5, b.xy - b.zw * 0.5);
  vec2 high = min(a.xy + a.zw * 0.5, b.xy + b.zw * 0.5);
  vec2 inside = max(high - low, vec2(0.0));
  float intersection = inside.x * inside.y;
  float unionArea = a.z * a.w + b.z * b.w - intersection;
  return unionArea > 0.0 ? intersection / unionArea : 0.0;
}

vec2 FrameFromSquare(vec2 square) {
  float side = max(aspect, 1.0);
  return square * side - (vec2(side) - vec2(aspect, 1.0)) * 0.5;
}

void main() {
  int i = int(gl_FragCoord.x);
  float score = Score(i);
  fragColor = vec4(0.0);
  if (score < kDetectionThreshold) return;
  vec4 anchor = Anchor(i).xyxy;
  vec4 box = Values(i, 0) / float(kDetectorInputSize) + vec4(anchor.xy, 0.0, 0.0);
  vec4 keypoints = vec4(0.0);
  float weight = 0.0;
  for (int j = 0; j < kAnchorCount; ++j) {
    float other = Score(j);
    if (other < kDetectionThreshold) continue;
    vec4 otherAnchor = Anchor(j).xyxy;
    vec4 otherBox = Values(j, 0) / float(kDetectorInputSize) + vec4(otherAnchor.xy, 0.0, 0.0);
    if (Overlap(box, otherBox) <= kSuppressionOverlap) continue;
    if (j != i && (other > score || (other == score && j < i))) return;
    keypoints += other * (Values(j, 1) / float(kDetectorInputSize) + otherAnchor);
    weight += other;
  }
  keypoints /= weight;
  fragColor = int(gl_FragCoord.y) == 0 ? CropFromAxis(FrameFromSquare(keypoints.xy), FrameFromSquare(keypoints.zw))
                                       : vec4(score, 0.0, 0.0, 0.0);
}
