/*
 * Finds programs on PATH and runs one child with posix_spawn, joined to this process by a single
 * pipe. Start resolves argv[0], makes the pipe, maps the child's end onto its stdin or stdout, and
 * keeps the other end in fd_. Write, ReadExactly and ReadAll loop over fd_ and retry on EINTR.
 * Finish closes fd_, reaps the child and maps its status to a number. The destructor calls Finish,
 * so a started child is always waited for; I/O after Finish sees fd_ at -1 and returns false or an
 * empty string.
 */
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "host/cli/subprocess.h"

extern char** environ;

namespace vyr::host::cli {

std::string FindOnPath(const std::string& program) {
  // A name with a slash is taken as a path as it stands and is only checked for execute
  // permission.
  if (program.find('/') != std::string::npos) return access(program.c_str(), X_OK) == 0 ? program : "";
  const char* path = std::getenv("PATH");
  if (!path) return "";
  std::string entries = path;
  size_t start = 0;
  // The `<=` visits the empty entry after a trailing colon: "/bin:" tries "/bin", then, with start
  // equal to the size, "".
  while (start <= entries.size()) {
    size_t end = entries.find(':', start);
    if (end == std::string::npos) end = entries.size();
    // An empty PATH entry, whether leading, trailing or "::", means the current directory.
    const std::string directory = end > start ? entries.substr(start, end - start) : ".";
    const std::string candidate = directory + "/" + program;
    struct stat info;
    // S_ISREG rejects directories, which also pass the X_OK test.
    if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(candidate.c_str(), X_OK) == 0)
      return candidate;
    start = end + 1;
  }
  return "";
}

Subprocess::~Subprocess() { Finish(); }

bool Subprocess::Start(const std::vector<std::string>& argv, Pipe pipe, std::string* error) {
  const std::string program = FindOnPath(argv.at(0));
  if (program.empty()) {
    *error = argv[0] + " was not found on PATH";
    return false;
  }
  // A child that exits early must give us EPIPE on write, not kill the host.
  std::signal(SIGPIPE, SIG_IGN);
  int fds[2];
  // O_CLOEXEC keeps both ends out of this child and out of any other child; the dup2 copy in the
  // child does not carry the flag.
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    *error = std::string("pipe: ") + std::strerror(errno);
    return false;
  }
  const bool toChild = pipe == Pipe::kToChildStdin;
  // fds[0] is the read end and fds[1] the write end.
  const int childEnd = toChild ? fds[0] : fds[1];
  const int ourEnd = toChild ? fds[1] : fds[0];
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, childEnd, toChild ? STDIN_FILENO : STDOUT_FILENO);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  const int result = posix_spawn(&pid, program.c_str(), &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent must drop the child's end, or a reader never sees end of stream after the child
  // exits.
  close(childEnd);
  if (result != 0) {
    close(ourEnd);
    *error = "cannot start " + program + ": " + std::strerror(result);
    return false;
  }
  pid_ = pid;
  fd_ = ourEnd;
  return true;
}

bool Subprocess::Write(const void* data, size_t size) {
  const auto* bytes = static_cast<const char*>(data);
  while (size > 0 && fd_ >= 0) {
    const ssize_t written = ::write(fd_, bytes, size);
    if (written < 0 && errno == EINTR) continue;
    // A zero-byte write counts as failure, so the loop cannot spin.
    if (written <= 0) return false;
    bytes += written;
    size -= static_cast<size_t>(written);
  }
  return size == 0;
}

bool Subprocess::ReadExactly(void* data, size_t size) {
  auto* bytes = static_cast<char*>(data);
  while (size > 0 && fd_ >= 0) {
    const ssize_t got = ::read(fd_, bytes, size);
    if (got < 0 && errno == EINTR) continue;
    // Zero means end of stream before `size` bytes arrived; those partial bytes stay in `data`.
    if (got <= 0) return false;
    bytes += got;
    size -= static_cast<size_t>(got);
  }
  return size == 0;
}

std::string Subprocess::ReadAll() {
  std::string text;
  char buffer[4096];
  while (fd_ >= 0) {
    const ssize_t got = ::read(fd_, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    text.append(buffer, static_cast<size_t>(got));
  }
  return text;
}

int Subprocess::Finish() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  if (pid_ < 0) return 0;
  int status = 0;
  // If waitpid fails with anything other than EINTR, status stays 0 and Finish returns 0.
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // For example, SIGKILL (9) gives 137.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return 1;
}

}  // namespace vyr::host::cli
