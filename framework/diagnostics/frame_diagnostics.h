#pragma once
// The diagnostics of one FXBase frame: the instance's performance log and the process's
// pass timer, at the places the frame schedule gives them. Both are off unless switched on
// from outside the host, and neither changes the picture. Makes no GL call while off.
#include <string>

#include "framework/diagnostics/gl_timestamp_queries.h"
#include "framework/diagnostics/pass_timer.h"
#include "framework/diagnostics/performance_log.h"

namespace vyr::diagnostics {

class FrameDiagnostics {
 public:
  FrameDiagnostics();
  FrameDiagnostics(const FrameDiagnostics&) = delete;
  FrameDiagnostics& operator=(const FrameDiagnostics&) = delete;

  // Right after the host viewport is saved.
  void FrameStart() { log_.FrameStart(); }
  // At the start of each stage, 0 to 7 in order, whether or not the stage draws.
  void StageBegins(int stage) { timer_.Boundary(stage); }
  // After the frame's last pass, with the host viewport size and the render scale.
  void Report(int viewportWidth, int viewportHeight, float renderScale) {
    timer_.FrameEnd();
    log_.FrameEnd(viewportWidth, viewportHeight, renderScale);
  }

 private:
  std::string pluginName_;  // before log_, which keeps a pointer to it
  GLTimestampQueries queries_;
  PerformanceLog log_;
  PassTimer& timer_;
};

}  // namespace vyr::diagnostics
