#pragma once
// Eight GPU timestamp queries of one instance, addressed 0 to 7 (pair i: 2i start, 2i+1
// end). An interface so that the performance log's bookkeeping is tested without a GPU.
#include <cstdint>

namespace vyr::diagnostics {

class TimestampQueries {
 public:
  static constexpr int kCount = 8;

  virtual ~TimestampQueries() = default;
  virtual bool Exist() const = 0;
  virtual void Create() = 0;
  virtual void Delete() = 0;
  // Records the GPU time when the commands before it have run.
  virtual void Record(int query) = 0;
  // Whether the result can be read without waiting.
  virtual bool Available(int query) = 0;
  // Nanoseconds; only after Available.
  virtual uint64_t Result(int query) = 0;
};

}  // namespace vyr::diagnostics
