#pragma once
// What the performance log reads and writes outside the plugin. The plugin uses the
// system's; tests hand in their own clock, folders and files so that no test waits seconds.
#include <cstddef>
#include <string>
#include <vector>

namespace vyr::diagnostics {

class LogEnvironment {
 public:
  virtual ~LogEnvironment() = default;
  // Monotonic seconds from an arbitrary origin.
  virtual double Now() = 0;
  // "FX_PERF" is set (any value).
  virtual bool PerfVariableSet() = 0;
  // The candidate log folders in order of preference, each ending with a separator.
  virtual std::vector<std::string> CandidateFolders() = 0;
  virtual bool FileExists(const std::string& path) = 0;
  // Append-open, write, close; false when the file cannot be opened.
  virtual bool AppendToFile(const std::string& path, const char* bytes, size_t length) = 0;
  virtual void LocalTimeStamp(char (&text)[20]) = 0;
};

// The real clock, environment, folders and files; lives for the process.
LogEnvironment& SystemLogEnvironment();

}  // namespace vyr::diagnostics
