// The pass timer and the performance log's timestamp queries on the headless context.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "framework/diagnostics/gl_timestamp_queries.h"
#include "framework/diagnostics/log_switch_board.h"
#include "framework/diagnostics/pass_timer.h"
#include "framework/diagnostics/performance_log.h"
#include "framework/gpu/render_target.h"
#include "host/core/headless_gl_context.h"
#include "tests/support/fake_log_environment.h"
#include "tests/support/gl_test.h"

namespace vyr::test {
namespace {

using diagnostics::PassTimer;

std::vector<std::string> printedLines;
void KeepLine(const char* line) { printedLines.emplace_back(line); }

// GPU work for the stage under test: clears of a float target.
class StageWork {
 public:
  StageWork() { EXPECT_TRUE(target_.Create(512, 512, GL_RGBA32F)); }
  ~StageWork() { target_.Destroy(); }
  void Draw() {
    glBindFramebuffer(GL_FRAMEBUFFER, target_.Framebuffer());
    glViewport(0, 0, 512, 512);
    for (int i = 0; i < 4; ++i) {
      glClearColor(0.1f * float(i), 0.2f, 0.3f, 1.0f);
      glClear(GL_COLOR_BUFFER_BIT);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }

 private:
  gpu::RenderTarget target_;
};

// One frame's stages; only `busyStage` draws.
void TimedFrame(PassTimer& timer, StageWork& work, int busyStage) {
  for (int stage = 0; stage < diagnostics::kStageCount; ++stage) {
    timer.Boundary(stage);
    if (stage == busyStage) work.Draw();
  }
  timer.FrameEnd();
}

std::vector<double> StageValues(const std::string& line) {
  static const std::regex format(
      "passes ms: stab ([0-9]+\\.[0-9]{3}) fields ([0-9]+\\.[0-9]{3}) hist ([0-9]+\\.[0-9]{3}) pre ([0-9]+\\.[0-9]{3}) "
      "state ([0-9]+\\.[0-9]{3}) main ([0-9]+\\.[0-9]{3}) blit ([0-9]+\\.[0-9]{3}) debris ([0-9]+\\.[0-9]{3})\n");
  std::smatch match;
  std::vector<double> values;
  if (!std::regex_match(line, match, format)) {
    ADD_FAILURE() << "not a pass timer line: " << line;
    return values;
  }
  for (size_t i = 1; i < match.size(); ++i) values.push_back(std::stod(match[i]));
  return values;
}

// Other tests' pass timers keep theirs for the life of the context.
std::vector<GLuint> LiveQueries() {
  std::vector<GLuint> names;
  for (GLuint name = 1; name < 4096; ++name) {
    if (glIsQuery(name)) names.push_back(name);
  }
  return names;
}

class DiagnosticsGLTest : public GLTest {};

TEST_F(DiagnosticsGLTest, PassTimerPrintsStageAveragesEveryThirtyFrames) {
  printedLines.clear();
  PassTimer timer(true, &KeepLine);
  StageWork work;
  for (int frame = 1; frame <= 60; ++frame) {
    TimedFrame(timer, work, 5);
    // A stage left running into the next frame would make its first boundary an error.
    EXPECT_NO_GL_ERROR("frame " + std::to_string(frame));
    EXPECT_EQ(printedLines.size(), size_t(frame / 30)) << "after frame " << frame;
  }
  ASSERT_EQ(printedLines.size(), 2u);
  std::printf("%s%s", printedLines[0].c_str(), printedLines[1].c_str());
  for (const std::string& line : printedLines) {
    const std::vector<double> values = StageValues(line);
    ASSERT_EQ(values.size(), 8u);
    // The clears are the only work; each is timed in its own stage ("main").
    EXPECT_GT(values[5], 0.0) << line;
    for (int stage = 0; stage < 8; ++stage) {
      if (stage == 5) continue;
      EXPECT_LT(values[stage], values[5]) << line;
    }
  }
  // Ordered by stage: the work moved to "stab" shows up first in the line.
  printedLines.clear();
  for (int frame = 0; frame < 30; ++frame) TimedFrame(timer, work, 0);
  ASSERT_EQ(printedLines.size(), 1u);
  const std::vector<double> moved = StageValues(printedLines[0]);
  ASSERT_EQ(moved.size(), 8u);
  EXPECT_GT(moved[0], moved[5]) << printedLines[0];
}

TEST_F(DiagnosticsGLTest, PassTimerKeepsOneQuerySetPerContext) {
  printedLines.clear();
  PassTimer timer(true, &KeepLine);
  StageWork work;
  TimedFrame(timer, work, 5);
  const std::vector<GLuint> firstNames = timer.QueriesOfCurrentContext();
  ASSERT_EQ(firstNames.size(), 8u);

  host::HeadlessGLContext other;
  std::string error;
  ASSERT_TRUE(other.Create(&error)) << error;
  EXPECT_TRUE(timer.QueriesOfCurrentContext().empty());
  for (int frame = 0; frame < 3; ++frame) {
    for (int stage = 0; stage < 8; ++stage) timer.Boundary(stage);
    timer.FrameEnd();
  }
  EXPECT_NO_GL_ERROR("frames on a second context");
  const std::vector<GLuint> second = timer.QueriesOfCurrentContext();
  ASSERT_EQ(second.size(), 8u);
  for (int stage = 0; stage < 8; ++stage) EXPECT_TRUE(glIsQuery(second[stage])) << stage;
  other.Destroy();

  SetUp();  // the test context is current again
  for (int frame = 0; frame < 26; ++frame) TimedFrame(timer, work, 5);
  EXPECT_NO_GL_ERROR("frames back on the first context");
  EXPECT_EQ(timer.QueriesOfCurrentContext(), firstNames);
  for (GLuint name : firstNames) EXPECT_TRUE(glIsQuery(name));
  // Frames on either context count towards the same line.
  EXPECT_EQ(printedLines.size(), 1u);
}

TEST_F(DiagnosticsGLTest, PassTimerOffMakesNoQuery) {
  PassTimer timer(false, &KeepLine);
  for (int stage = 0; stage < 8; ++stage) timer.Boundary(stage);
  timer.FrameEnd();
  EXPECT_TRUE(timer.QueriesOfCurrentContext().empty());
}

TEST_F(DiagnosticsGLTest, PerformanceLogTimesTheGpuAndCleanDeletesItsQueries) {
  FakeLogEnvironment environment;
  environment.perfVariable = true;
  environment.folders = {"log/"};
  diagnostics::LogSwitchBoard board(environment);
  diagnostics::GLTimestampQueries queries;
  diagnostics::PerformanceLog log(environment, board, queries, "Vyr Lumiveil");
  StageWork work;
  const std::vector<GLuint> before = LiveQueries();
  for (int frame = 0; frame < 52; ++frame) {  // 10 frames per second on the test's clock
    log.FrameStart();
    work.Draw();
    environment.now += 0.001;
    log.FrameEnd(1920, 1080, 0.5f);
    environment.now += 0.1 - 0.001;
    if (frame % 2 == 0) glFinish();  // results become ready in time for later frames
  }
  EXPECT_NO_GL_ERROR("timed frames");
  ASSERT_EQ(environment.appended["log/perf.log"].size(), 1u);
  const std::string& line = environment.appended["log/perf.log"][0];
  std::printf("%s", line.c_str());
  EXPECT_EQ(line.find("gpu  -1.00"), std::string::npos) << line;
  EXPECT_NE(line.find(" 1920x1080  scale  50%"), std::string::npos) << line;

  // The queries exist while the log times frames; Clean deletes every one.
  std::vector<GLuint> names;
  for (GLuint name : LiveQueries()) {
    if (std::find(before.begin(), before.end(), name) == before.end()) names.push_back(name);
  }
  EXPECT_EQ(names.size(), 8u);
  log.Clean();
  for (GLuint name : names) EXPECT_FALSE(glIsQuery(name)) << name;
}

}  // namespace
}  // namespace vyr::test
