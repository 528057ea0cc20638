#pragma once
// TimestampQueries as GL timestamp queries on the current context; made on first use by
// the performance log, deleted by its Clean or with this object.
#include <GL/glew.h>

#include "framework/diagnostics/timestamp_queries.h"
#include "kit/ffglex/FFGLObject.h"

namespace vyr::diagnostics {

class GLTimestampQueries final : public TimestampQueries {
 public:
  bool Exist() const override { return bool(ids_[0]); }
  void Create() override;
  void Delete() override;
  void Record(int query) override;
  bool Available(int query) override;
  uint64_t Result(int query) override;

 private:
  ffglex::GLQuery ids_[kCount];
};

}  // namespace vyr::diagnostics
