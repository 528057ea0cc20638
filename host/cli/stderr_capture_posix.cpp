/*
 * Points file descriptor 2 at an anonymous temporary file between Start and Stop and reads it
 * back, keeping a duplicate of the original descriptor to restore.
 */
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/cli/stderr_capture.h"

namespace vyr::host::cli {

StderrCapture::~StderrCapture() {
  if (file_) std::fputs(Stop().c_str(), stderr);
}

bool StderrCapture::Start(std::string* error) {
  // Ends any earlier capture first, discarding its text.
  Stop();
  std::FILE* file = std::tmpfile();
  if (!file) {
    *error = std::string("no temporary file for the standard error stream: ") + std::strerror(errno);
    return false;
  }
  // Text already buffered goes to the real stream before the switch.
  std::fflush(stderr);
  savedStderr_ = dup(STDERR_FILENO);
  if (savedStderr_ < 0 || dup2(fileno(file), STDERR_FILENO) < 0) {
    *error = std::string("cannot redirect the standard error stream: ") + std::strerror(errno);
    if (savedStderr_ >= 0) close(savedStderr_);
    savedStderr_ = -1;
    std::fclose(file);
    return false;
  }
  file_ = file;
  return true;
}

std::string StderrCapture::Stop() {
  if (!file_) return std::string();
  // Buffered output must reach the file before it is read back.
  std::fflush(stderr);
  dup2(savedStderr_, STDERR_FILENO);
  close(savedStderr_);
  savedStderr_ = -1;
  auto* file = static_cast<std::FILE*>(file_);
  file_ = nullptr;
  std::string text;
  std::rewind(file);
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
  // A file from tmpfile is removed when closed.
  std::fclose(file);
  return text;
}

}  // namespace vyr::host::cli
