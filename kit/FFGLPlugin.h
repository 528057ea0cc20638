#pragma once
// One plugin instance as the host drives it: GL initialisation and release, frames, and the
// host values that arrive between frames (time, tempo, viewport). The kit's dispatcher calls
// these; the GL ones only with the host's context current and the host's GL state in place.
#include "kit/FFGLPluginManager.h"

class CFFGLPlugin : public CFFGLPluginManager {
 public:
  ~CFFGLPlugin() override = default;

  // GL initialisation with the host viewport. FF_FAIL leaves nothing behind.
  virtual FFResult InitGL(const FFGLViewportStruct& viewport) = 0;
  virtual FFResult DeInitGL() = 0;
  virtual FFResult ProcessOpenGL(ProcessOpenGLStruct& frame) = 0;

  // Host time in seconds (SET_TIME), tempo and bar phase (SET_BEATINFO).
  void SetHostTime(double seconds) { hostTime_ = seconds; }
  double GetHostTime() const { return hostTime_; }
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
  float bpm_ = 120.0f;
  float barPhase_ = 0.0f;
  FFGLViewportStruct viewport_{0, 0, 0, 0};
  bool connected_ = false;
};
