#include "platform/platform.h"

#include <EGL/egl.h>
#include <GL/glx.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace vyr::platform {

GLContextHandle CurrentGLContext() {
  // A process uses EGL or GLX, never both on one thread; whichever has a context current names it.
  if (EGLContext egl = eglGetCurrentContext(); egl != EGL_NO_CONTEXT) return egl;
  return glXGetCurrentContext();
}

static int64_t Nanoseconds(clockid_t clock) {
  timespec ts{};
  clock_gettime(clock, &ts);
  return int64_t(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

int64_t WallClockNanoseconds() { return Nanoseconds(CLOCK_REALTIME); }

int64_t MonotonicNanoseconds() { return Nanoseconds(CLOCK_MONOTONIC); }

void DebuggerOutput(const char* text) {
  std::fputs(text, stderr);
  std::fflush(stderr);
}

bool GetEnvironmentVariable(const char* name, std::string* value) {
  const char* v = std::getenv(name);
  if (!v) return false;
  if (value) *value = v;
  return true;
}

}  // namespace vyr::platform
