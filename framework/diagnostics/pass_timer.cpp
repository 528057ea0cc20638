/*
 * Measures the GPU time of each frame stage with GL_TIME_ELAPSED queries and reports the averages.
 * Boundary ends the running stage's query and begins the next one, and FrameEnd ends the last one.
 * FrameEnd then waits for each begun stage's result, adds it to running sums and, every
 * kFramesPerLine frames, hands a line of averages to the sink. Each GL context gets its own set of
 * queries in contexts_; the set is found on a frame's first boundary and cached in frameQueries_
 * until FrameEnd.
 */
#include "framework/diagnostics/pass_timer.h"

#include <algorithm>
#include <cstdio>

namespace vyr::diagnostics {

// Indexed by the stage number given to Boundary; the format string in FormatPassTimesLine repeats
// these names in the same order.
const char* const kStageNames[kStageCount] = {"stab", "fields", "hist", "pre", "state", "main", "blit", "debris"};

size_t FormatPassTimesLine(const double (&averagesMs)[kStageCount], char (&line)[kPassLineCapacity]) {
  const int length = std::snprintf(
      line, sizeof line, "passes ms: stab %.3f fields %.3f hist %.3f pre %.3f state %.3f main %.3f blit %.3f debris %.3f\n",
      averagesMs[0], averagesMs[1], averagesMs[2], averagesMs[3], averagesMs[4], averagesMs[5], averagesMs[6],
      averagesMs[7]);
  // snprintf returns a negative value on an encoding error; an over-long result is cut to what
  // fits, so the length returned is at most 255.
  if (length < 0) return 0;
  return std::min(size_t(length), sizeof line - 1);
}

PassTimer::~PassTimer() {
  for (ContextQueries& queries : contexts_) {
    for (ffglex::GLQuery& id : queries.ids) id.Release();
  }
}

namespace {

void MakeQueries(ffglex::GLQuery (&ids)[kStageCount]) {
  for (ffglex::GLQuery& id : ids) id = ffglex::GLQuery::Make();
}

}  // namespace

PassTimer::ContextQueries& PassTimer::QueriesForFrame() {
  const platform::GLContextHandle context = platform::CurrentGLContext();
  auto found = std::find_if(contexts_.begin(), contexts_.end(),
                            [context](const ContextQueries& queries) { return queries.context == context; });
  // A context met for the first time gets a new entry with eight fresh query names.
  if (found == contexts_.end()) {
    // Pointers into the list are only held within one frame, so growing it is safe here.
    contexts_.emplace_back();
    found = contexts_.end() - 1;
    found->context = context;
    MakeQueries(found->ids);
  } else if (found->used && !glIsQuery(found->ids[0].Name())) {
    // The context that made them is gone (and its objects with it) and a new one took its handle.
    for (ffglex::GLQuery& id : found->ids) id.Release();
    MakeQueries(found->ids);
    // Cleared so the glIsQuery test is skipped until the new names have been begun once, since
    // glIsQuery reports false for generated names that no glBeginQuery has used yet.
    found->used = false;
  }
  return *found;
}

void PassTimer::Boundary(int stage) {
  if (!on_) return;
  // Only the frame's first boundary looks the context up; later boundaries and FrameEnd reuse the
  // cached set.
  if (!frameQueries_) frameQueries_ = &QueriesForFrame();
  // GL allows only one active GL_TIME_ELAPSED query at a time, so the running stage is ended
  // before the next begins; -1 means none is running.
  if (currentStage_ >= 0) glEndQuery(GL_TIME_ELAPSED);
  glBeginQuery(GL_TIME_ELAPSED, frameQueries_->ids[stage].Name());
  frameQueries_->used = true;
  started_[stage] = true;
  currentStage_ = stage;
}

void PassTimer::FrameEnd() {
  if (!on_) return;
  if (currentStage_ >= 0) glEndQuery(GL_TIME_ELAPSED);
  // Without this the next frame's first boundary would end a query that is not running.
  currentStage_ = -1;
  for (int stage = 0; stage < kStageCount; ++stage) {
    if (!started_[stage]) continue;
    GLuint64 nanoseconds = 0;
    glGetQueryObjectui64v(frameQueries_->ids[stage].Name(), GL_QUERY_RESULT, &nanoseconds);
    sumsMs_[stage] += double(nanoseconds) / 1e6;
    started_[stage] = false;
  }
  frameQueries_ = nullptr;
  // On frames 30, 60 and so on, the sums become averages and are reset for the next line.
  if (++frames_ % kFramesPerLine != 0) return;
  double averagesMs[kStageCount];
  for (int stage = 0; stage < kStageCount; ++stage) {
    averagesMs[stage] = sumsMs_[stage] / kFramesPerLine;
    sumsMs_[stage] = 0.0;
  }
  char line[kPassLineCapacity];
  FormatPassTimesLine(averagesMs, line);
  sink_(line);
}

std::vector<GLuint> PassTimer::QueriesOfCurrentContext() const {
  const platform::GLContextHandle context = platform::CurrentGLContext();
  std::vector<GLuint> names;
  for (const ContextQueries& queries : contexts_) {
    if (queries.context != context) continue;
    for (const ffglex::GLQuery& id : queries.ids) names.push_back(id.Name());
  }
  return names;
}

namespace {

void PrintToStandardError(const char* line) {
  std::fputs(line, stderr);
  std::fflush(stderr);
}

// Decided once, as the module loads, for the life of the process.
const bool passTimesOn = platform::GetEnvironmentVariable("FX_PASS_TIMES");

}  // namespace

PassTimer& ProcessPassTimer() {
  static PassTimer timer(passTimesOn, &PrintToStandardError);
  return timer;
}

}  // namespace vyr::diagnostics
