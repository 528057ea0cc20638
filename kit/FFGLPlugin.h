#pragma once
// One plugin instance as the host drives it: GL initialisation and release, frames, and the
// host values that arrive between frames (time, tempo, viewport). The kit's dispatcher calls
// these; the GL ones only with the host's context current and the host's GL state in place.
#include "kit/FFGLHostTime.h"
#include "kit/FFGLPluginManager.h"

class CFFGLPlugin : public CFFGLPluginManager {
 public:
  ~CFFGLPlugin() override = default;

  // GL initialisation with the host viewport. FF_FAIL leaves nothing behind.
  virtual FFResult InitGL(const FFGLViewportStruct& viewport) = 0;
  virtual FFResult DeInitGL() = 0;
  virtual FFResult ProcessOpenGL(ProcessOpenGLStruct& frame) = 0;

  // Host time as sent (SET_TIME), in seconds or, by some hosts, milliseconds: the unit is
  // worked out from the values sent and told once through the host's log. Readers convert
  // with the returned HostTime and store its `value`.
  void SetHostTime(double sent);
  ffgl::HostTime GetHostTime() const { return {hostTime_, timeUnit_.UnitsPerSecond()}; }
  // Tempo and bar phase (SET_BEATINFO).
  void SetBeatInfo(float bpm, float barPhase) {
    bpm_ = bpm;
    barPhase_ = barPhase;
  }
  float GetBpm() const { return bpm_; }
  float GetBarPhase() const { return barPhase_; }

  void SetViewport(const FFGLViewportStruct& viewport) { viewport_ = viewport; }
  const FFGLViewportStruct& GetViewport() const { return viewport_; }

  bool IsConnected() const { return connected_; }
  void SetConnected(bool connected) { connected_ = connected; }

 protected:
  CFFGLPlugin() = default;

 private:
  double hostTime_ = 0.0;
  ffgl::HostTimeUnitDetector timeUnit_;
  float bpm_ = 120.0f;
  float barPhase_ = 0.0f;
  FFGLViewportStruct viewport_{0, 0, 0, 0};
  bool connected_ = false;
};
