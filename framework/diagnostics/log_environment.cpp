/*
 * Gives the performance log the real clock, environment variable, folders and files by forwarding
 * each call to the platform layer.
 */
#include "framework/diagnostics/log_environment.h"

#include "platform/platform.h"

namespace vyr::diagnostics {

namespace {

class SystemEnvironment final : public LogEnvironment {
 public:
  // Converts nanoseconds to seconds: 1,500,000,000 ns gives 1.5.
  double Now() override { return double(platform::MonotonicNanoseconds()) * 1e-9; }
  bool PerfVariableSet() override { return platform::GetEnvironmentVariable("FX_PERF"); }
  std::vector<std::string> CandidateFolders() override { return platform::PerformanceLogFolders(); }
  bool FileExists(const std::string& path) override { return platform::FileExists(path); }
  bool AppendToFile(const std::string& path, const char* bytes, size_t length) override {
    return platform::AppendToFile(path, bytes, length);
  }
  void LocalTimeStamp(char (&text)[20]) override { platform::LocalTimeStamp(text); }
};

}  // namespace

LogEnvironment& SystemLogEnvironment() {
  // A function-local static, so one instance is made on first use and lives for the process.
  static SystemEnvironment environment;
  return environment;
}

}  // namespace vyr::diagnostics
