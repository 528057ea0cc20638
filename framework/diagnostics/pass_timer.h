#pragma once
// The pass timer: the GPU time of each of the frame's eight stages, summed over the frames
// of every instance in the process and printed as one "passes ms:" line of averages every
// 30 frames. It waits for its results at every frame end, so it is for measuring only.
// GL query objects belong to one context: each context the timer meets gets its own eight,
// made on first use and kept for the life of the process (no instance's Clean deletes them).
#include <GL/glew.h>

#include <cstddef>
#include <vector>

#include "kit/ffglex/FFGLObject.h"
#include "platform/platform.h"

namespace vyr::diagnostics {

constexpr int kStageCount = 8;
// In stage order: "stab", "fields", "hist", "pre", "state", "main", "blit", "debris".
extern const char* const kStageNames[kStageCount];

constexpr size_t kPassLineCapacity = 256;
// The line for the given per-stage averages in milliseconds; returns its length.
size_t FormatPassTimesLine(const double (&averagesMs)[kStageCount], char (&line)[kPassLineCapacity]);

class PassTimer {
 public:
  static constexpr int kFramesPerLine = 30;
  using LineSink = void (*)(const char* line);

  PassTimer(bool on, LineSink sink) : on_(on), sink_(sink) {}
  // The process's timer goes at unload, when no context is current: its queries are only
  // forgotten.
  ~PassTimer();
  PassTimer(const PassTimer&) = delete;
  PassTimer& operator=(const PassTimer&) = delete;

  bool IsOn() const { return on_; }
  // The start of stage `stage` (0 to 7): ends the running stage's query, begins this one's.
  void Boundary(int stage);
  // After the frame's last pass: ends the running query, adds every begun stage's time
  // (waiting for it) and prints the line on every 30th frame.
  void FrameEnd();

  // The eight query names of the current context; none before it was timed.
  std::vector<GLuint> QueriesOfCurrentContext() const;

 private:
  struct ContextQueries {
    platform::GLContextHandle context = nullptr;
    ffglex::GLQuery ids[kStageCount];
    bool used = false;  // a query has begun, so the names are objects on their context
  };
  ContextQueries& QueriesForFrame();

  bool on_;
  LineSink sink_;
  std::vector<ContextQueries> contexts_;
  ContextQueries* frameQueries_ = nullptr;  // the current frame's set, from its first boundary
  bool started_[kStageCount] = {};
  int currentStage_ = -1;
  double sumsMs_[kStageCount] = {};
  int frames_ = 0;
};

// The process's timer: on when "FX_PASS_TIMES" was set as the module loaded; prints to
// the standard error stream.
PassTimer& ProcessPassTimer();

}  // namespace vyr::diagnostics
