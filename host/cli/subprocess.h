#pragma once
// A child program connected by one pipe, started from an argument vector (never a shell:
// paths are user input). POSIX side in subprocess_posix.cpp.
#include <cstddef>
#include <string>
#include <vector>

namespace vyr::host::cli {

// The full path of `program` found on PATH, or empty.
std::string FindOnPath(const std::string& program);

class Subprocess {
 public:
  enum class Pipe { kToChildStdin, kFromChildStdout };

  Subprocess() = default;
  ~Subprocess();  // closes the pipe and waits
  Subprocess(const Subprocess&) = delete;
  Subprocess& operator=(const Subprocess&) = delete;

  // argv[0] is looked up on PATH. The child's other streams are inherited.
  bool Start(const std::vector<std::string>& argv, Pipe pipe, std::string* error);
  // Writes everything; false when the child has gone.
  bool Write(const void* data, size_t size);
  // Reads exactly `size` bytes; false at the end of the stream before that.
  bool ReadExactly(void* data, size_t size);
  // Reads until the end of the stream (small outputs such as ffprobe's).
  std::string ReadAll();
  // Closes the pipe and waits; the child's exit status (or 128 + signal).
  int Finish();

 private:
  int pid_ = -1;
  int fd_ = -1;
};

}  // namespace vyr::host::cli
