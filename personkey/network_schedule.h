#pragma once
// When the network runs: on the first frame, after the model changed, and then every
// `interval`th frame; the matte of the last run is carried in between.
namespace vyr::personkey {

class NetworkSchedule {
 public:
  // interval 1 runs every frame; values below 1 count as 1.
  bool RunsThisFrame(int interval);
  // The next frame runs whatever its interval.
  void Restart() { framesSinceRun_ = -1; }

 private:
  int framesSinceRun_ = -1;  // -1: no run yet
};

}  // namespace vyr::personkey
