/*
 * Keeps one GL query object per slot. Record stamps the GPU time into a slot, Available checks
 * without waiting whether it has arrived, and Result reads it in nanoseconds.
 */
#include "framework/diagnostics/gl_timestamp_queries.h"

namespace vyr::diagnostics {

void GLTimestampQueries::Create() {
  for (ffglex::GLQuery& id : ids_) id = ffglex::GLQuery::Make();
}

void GLTimestampQueries::Delete() {
  for (ffglex::GLQuery& id : ids_) id.Reset();
}

void GLTimestampQueries::Record(int query) { glQueryCounter(ids_[query].Name(), GL_TIMESTAMP); }

bool GLTimestampQueries::Available(int query) {
  GLuint available = GL_FALSE;
  glGetQueryObjectuiv(ids_[query].Name(), GL_QUERY_RESULT_AVAILABLE, &available);
  return available == GL_TRUE;
}

uint64_t GLTimestampQueries::Result(int query) {
  GLuint64 nanoseconds = 0;
  // GL_QUERY_RESULT blocks until the value is ready, so calling this after Available returns true
  // avoids a stall.
  glGetQueryObjectui64v(ids_[query].Name(), GL_QUERY_RESULT, &nanoseconds);
  return nanoseconds;
}

}  // namespace vyr::diagnostics
