#pragma once
// Catches what this process (and a plugin loaded into it) writes to the standard error
// stream, in a temporary file rather than a pipe so that no amount of output can block
// the writer. POSIX side in stderr_capture_posix.cpp.
#include <string>

namespace vyr::host::cli {

class StderrCapture {
 public:
  StderrCapture() = default;
  // Stops a running capture and passes its text on to the stream, so that messages
  // written on an early return still reach the user.
  ~StderrCapture();
  StderrCapture(const StderrCapture&) = delete;
  StderrCapture& operator=(const StderrCapture&) = delete;

  // False (and nothing redirected) when no temporary file can be made.
  bool Start(std::string* error);
  // Puts the stream back and returns what was written since Start.
  std::string Stop();

 private:
  int savedStderr_ = -1;
  void* file_ = nullptr;  // FILE*
};

}  // namespace vyr::host::cli
