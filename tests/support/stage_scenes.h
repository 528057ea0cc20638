#pragma once
// Stage-like pictures made from the photographs and their drawn outlines: people cut out
// along their outlines, scaled and lit, on a dark stage with coloured spotlights or on a
// real outdoor picture; the truth of each is the pasted outline. A fixed set of still
// frames (sizes, lights, backgrounds, two people, empty stages) and a moving clip (a person
// crossing, growing and shrinking, leaving and coming back, then standing still).
#include <cstdint>
#include <string>
#include <vector>

namespace vyr::test {

struct StageFrame {
  std::string name;
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;   // opaque, top row first
  std::vector<uint8_t> truth;  // 1 inside a pasted person
  int people = 0;
};

// The still frames (21, 19 with people), at width x height. False with *error when a
// photograph or the outlines cannot be read.
bool StageStillFrames(int width, int height, std::vector<StageFrame>* frames, std::string* error);

// The clip's frames in order and where its parts begin.
struct StageClip {
  std::vector<StageFrame> frames;
  int leaveAt = 0;   // first frame without the person
  int returnAt = 0;  // first frame with the person again
  int stillFrom = 0; // first frame of the still ending
};
bool StageClipFrames(int width, int height, int frameCount, StageClip* clip, std::string* error);

}  // namespace vyr::test
