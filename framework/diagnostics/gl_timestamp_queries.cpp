#include "framework/diagnostics/gl_timestamp_queries.h"

namespace vyr::diagnostics {

void GLTimestampQueries::Create() { glGenQueries(kCount, ids_); }

void GLTimestampQueries::Delete() {
  if (!Exist()) return;
  glDeleteQueries(kCount, ids_);
  for (GLuint& id : ids_) id = 0;
}

void GLTimestampQueries::Record(int query) { glQueryCounter(ids_[query], GL_TIMESTAMP); }

bool GLTimestampQueries::Available(int query) {
  GLuint available = GL_FALSE;
  glGetQueryObjectuiv(ids_[query], GL_QUERY_RESULT_AVAILABLE, &available);
  return available == GL_TRUE;
}

uint64_t GLTimestampQueries::Result(int query) {
  GLuint64 nanoseconds = 0;
  glGetQueryObjectui64v(ids_[query], GL_QUERY_RESULT, &nanoseconds);
  return nanoseconds;
}

}  // namespace vyr::diagnostics
