#pragma once
// When the network's work is done: all of it in one frame on the first frame, after the
// model changed and after a cut; otherwise spread evenly over `interval` frames, each
// answer read from the picture of its first frame and carried from its last frame until
// the next one is finished. So every frame costs about the same.
namespace vyr::personkey {

class NetworkSchedule {
 public:
  struct Share {
    bool starts = true;     // a new answer begins this frame, from this frame's picture
    float workDone = 1.0f;  // of the answer's work, by the end of this frame; 1 finishes it
  };

  // interval 1 runs every frame; values below 1 count as 1. A shorter interval takes
  // effect at once: an answer already past its new share is finished this frame.
  Share ThisFrame(int interval);
  // The next frame does a whole answer, whatever its interval.
  void Restart() { frameOfAnswer_ = -1; }

 private:
  int frameOfAnswer_ = -1;  // this frame's place in the answer's frames; -1: all at once
};

}  // namespace vyr::personkey
