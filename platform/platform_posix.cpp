/*
 * POSIX side of the platform interface: time from clock_gettime, environment from getenv, files
 * through stdio and stat, and the GL context from EGL or GLX.
 */
#include "platform/platform.h"

#include <EGL/egl.h>
#include <GL/glx.h>
#include <sys/stat.h>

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
  // Whole seconds scaled plus the nanosecond part; 2 s and 5 ns give 2000000005.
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

std::vector<std::string> PerformanceLogFolders() {
  std::vector<std::string> folders;
  std::string home;
  // Only HOME yields a folder; unset or empty, the list stays empty.
  if (GetEnvironmentVariable("HOME", &home) && !home.empty()) {
    if (home.back() != '/') home += '/';
    folders.push_back(home + "Documents/VyrFX/");
  }
  return folders;
}

bool FileExists(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0;
}

bool AppendToFile(const std::string& path, const char* bytes, size_t length) {
  std::FILE* file = std::fopen(path.c_str(), "ab");
  if (!file) return false;
  const bool written = std::fwrite(bytes, 1, length, file) == length;
  // A failed close also fails the call, since buffered bytes may never have reached the file.
  return std::fclose(file) == 0 && written;
}

void LocalTimeStamp(char (&text)[20]) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // On any failure the text becomes empty rather than being left unset.
  if (!localtime_r(&now, &local) || std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local) == 0) text[0] = '\0';
}

}  // namespace vyr::platform
