#pragma once
// Contract violations seen while driving a plugin. Each kind is printed the first time it
// happens (with the frame); repeats are only counted, so a fault every frame stays readable.
#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace vyr::host::cli {

class ViolationLog {
 public:
  // frame < 0: not during a frame (instantiation, teardown).
  void Add(int frame, const std::vector<std::string>& violations);
  size_t total() const { return total_; }
  size_t kinds() const { return kinds_.size(); }
  // "contract: no violations" or "contract: 270 violations of 3 kinds".
  std::string Summary() const;

 private:
  std::map<std::string, size_t> kinds_;
  size_t total_ = 0;
};

}  // namespace vyr::host::cli
