#pragma once
// The performance log's outside world for tests: a clock the test moves, candidate folders,
// marker files and appended files in memory, and timestamp queries whose GPU time and
// readiness the test chooses.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "framework/diagnostics/log_environment.h"
#include "framework/diagnostics/timestamp_queries.h"

namespace vyr::test {

class FakeLogEnvironment : public diagnostics::LogEnvironment {
 public:
  double now = 100.0;
  bool perfVariable = false;
  std::vector<std::string> folders;
  std::set<std::string> files;           // paths that exist
  std::set<std::string> missingFolders;  // appends into these fail
  std::map<std::string, std::vector<std::string>> appended;  // path -> lines
  int existenceChecks = 0;
  int appendAttempts = 0;

  double Now() override { return now; }
  bool PerfVariableSet() override { return perfVariable; }
  std::vector<std::string> CandidateFolders() override { return folders; }
  bool FileExists(const std::string& path) override {
    ++existenceChecks;
    return files.count(path) != 0;
  }
  bool AppendToFile(const std::string& path, const char* bytes, size_t length) override {
    ++appendAttempts;
    const size_t slash = path.find_last_of("/\\");
    if (slash != std::string::npos && missingFolders.count(path.substr(0, slash + 1))) return false;
    appended[path].emplace_back(bytes, length);
    return true;
  }
  void LocalTimeStamp(char (&text)[20]) override {
    const char stamp[] = "2026-01-02 03:04:05";
    for (size_t i = 0; i < sizeof stamp; ++i) text[i] = stamp[i];
  }
};

class FakeTimestampQueries : public diagnostics::TimestampQueries {
 public:
  bool ready = true;             // results can be read
  uint64_t gpuNanoseconds = 2000000;  // end minus start of the pairs recorded from now on
  int creations = 0;
  int deletions = 0;
  int records = 0;

  bool Exist() const override { return exist_; }
  void Create() override {
    exist_ = true;
    ++creations;
  }
  void Delete() override {
    if (exist_) ++deletions;
    exist_ = false;
  }
  void Record(int query) override {
    ++records;
    clock_ += 1000000000ULL;
    stamps_[query] = query % 2 == 0 ? clock_ : stamps_[query - 1] + gpuNanoseconds;
  }
  bool Available(int) override { return ready; }
  uint64_t Result(int query) override { return stamps_[query]; }

 private:
  bool exist_ = false;
  uint64_t clock_ = 0;
  uint64_t stamps_[kCount] = {};
};

}  // namespace vyr::test
