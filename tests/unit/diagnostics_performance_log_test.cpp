// The performance log's rules on an injected clock, folders, files and GPU queries.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "framework/diagnostics/log_switch_board.h"
#include "framework/diagnostics/perf_interval.h"
#include "framework/diagnostics/performance_log.h"
#include "tests/support/fake_log_environment.h"

namespace vyr::test {
namespace {

using diagnostics::FormatPerfLine;
using diagnostics::LogSwitchBoard;
using diagnostics::PerfInterval;
using diagnostics::PerfLineHeader;
using diagnostics::PerformanceLog;

// One frame at 60 fps; the fixture's clock advances by whole frames.
constexpr double kFrame = 1.0 / 60.0;
constexpr double kFrameCpu = 0.004;  // seconds between a frame's start and its end

// The columns of a line after its time stamp and name.
struct LineValues {
  // Scale is the percentage as printed, such as 100 for full scale.
  int width = 0, height = 0;
  float scale = 0, fps = 0, gpu = 0, gpuMax = 0, cpu = 0, cpuMax = 0;
};

// Reads the columns after the fixed-width time stamp and name; sscanf's %d skips any padding
// before the width.
LineValues Parse(const std::string& line) {
  LineValues v;
  EXPECT_GT(line.size(), 39u) << line;
  // "%%" matches the printed percent sign, and each space in the format matches any run of padding
  // spaces.
  const int read = std::sscanf(line.c_str() + 39, "%dx%d scale %f%% %f fps gpu %f ms (max %f) cpu %f ms (max %f)",
                               &v.width, &v.height, &v.scale, &v.fps, &v.gpu, &v.gpuMax, &v.cpu, &v.cpuMax);
  // All eight columns must be present for a line to count as well formed.
  EXPECT_EQ(read, 8) << line;
  return v;
}

// Members are built in declaration order, so environment_ exists before board_ and queries_ exist
// before log_, which holds references to all three.
class PerformanceLogTest : public ::testing::Test {
 protected:
  // Three candidate folders, in the order the switch board searches them.
  PerformanceLogTest() { environment_.folders = {"docs/", "onedrive/", "profile/"}; }

  // One frame at 60 fps that takes kFrameCpu on the CPU.
  void Frame(PerformanceLog& log) {
    log.FrameStart();
    // Advancing the fake clock between start and end gives each frame 4 ms of CPU time.
    environment_.now += kFrameCpu;
    // Every frame reports a 1280x720 viewport at full render scale.
    log.FrameEnd(1280, 720, 1.0f);
    environment_.now += kFrame - kFrameCpu;
  }
  // Frames until the clock reaches `until`; calls `each` after every frame.
  template <class Each>
  void RunUntil(PerformanceLog& log, double until, Each each) {
    // Runs whole frames, so the clock can end up to one frame past `until`.
    while (environment_.now < until) {
      Frame(log);
      each();
    }
  }
  void RunUntil(PerformanceLog& log, double until) {
    RunUntil(log, until, [] {});
  }
  // operator[] gives an empty list for a path nothing was appended to.
  const std::vector<std::string>& Lines(const std::string& path) { return environment_.appended[path]; }

  FakeLogEnvironment environment_;
  LogSwitchBoard board_{environment_};
  FakeTimestampQueries queries_;
  PerformanceLog log_{environment_, board_, queries_, "Vyr Lumiveil"};
};

// Interval restarted at 10 s and formatted at 15 s: 300 frames in 5 s is 60.0 fps. CPU: 299 frames
// of 148/299 ms plus one of 1.75 ms average 149.75/300 ≈ 0.50 ms, with max 1.75. GPU: four samples
// of 2.3125 and one of 3.25 average 12.5/5 = 2.50 ms, with max 3.25.
TEST(PerfLine, MatchesTheLogFormatCharacterForCharacter) {
  PerfInterval interval;
  interval.Restart(10.0);
  for (int i = 0; i < 300; ++i) interval.AddFrame(i == 7 ? 1.75 : 0.4949832775919732);
  struct Case {
    const char* label;
    const char* name;
    int gpuSamples;
    const char* expected;
  };
  const Case cases[] = {
      {"GPU samples", "Vyr Lumiveil", 5,
       "2026-01-02 03:04:05  Vyr Lumiveil       1920x1080  scale  50%   60.0 fps  gpu   2.50 ms (max   3.25)  "
       "cpu  0.50 ms (max  1.75)\n"},
      {"no GPU sample shows -1", "Vyr Lumiveil", 0,
       "2026-01-02 03:04:05  Vyr Lumiveil       1920x1080  scale  50%   60.0 fps  gpu  -1.00 ms (max   0.00)  "
       "cpu  0.50 ms (max  1.75)\n"},
      // The FFGL name field has no terminator when it is full.
      {"16-character name", "ABCDEFGHIJKLMNOPQRST", 0,
       "2026-01-02 03:04:05  ABCDEFGHIJKLMNOP   1920x1080  scale  50%   60.0 fps  gpu  -1.00 ms (max   0.00)  "
       "cpu  0.50 ms (max  1.75)\n"},
  };
  for (const Case& c : cases) {
    // A fresh copy per case, so GPU samples from one case never reach the next.
    PerfInterval withGpu = interval;
    for (int i = 0; i < c.gpuSamples; ++i) withGpu.AddGpuSample(i == 2 ? 3.25 : 2.3125);
    PerfLineHeader header;
    header.timeStamp = "2026-01-02 03:04:05";
    header.name = c.name;
    header.viewportWidth = 1920;
    header.viewportHeight = 1080;
    header.renderScale = 0.5f;
    char line[diagnostics::kPerfLineCapacity];
    // Compared through the returned length rather than reading the buffer as a C string.
    const size_t length = FormatPerfLine(header, withGpu, 15.0, line);
    EXPECT_EQ(std::string(line, length), c.expected) << c.label;
  }
}

TEST(PerfLine, SmallSizesAndFullScaleKeepTheirColumns) {
  PerfInterval interval;
  interval.Restart(0.0);
  PerfLineHeader header;
  header.timeStamp = "2026-01-02 03:04:05";
  header.name = "Vyr Lumiveil";
  header.viewportWidth = 64;
  header.viewportHeight = 36;
  header.renderScale = 1.0f;
  char line[diagnostics::kPerfLineCapacity];
  // An interval of no time counts as 1 ms, and no frame as one for the CPU average.
  const size_t length = FormatPerfLine(header, interval, 0.0, line);
  // Width and height keep their columns right-aligned; with no time and no frame, fps and the CPU
  // columns read 0.
  EXPECT_EQ(std::string(line, length),
            "2026-01-02 03:04:05  Vyr Lumiveil         64x36    scale 100%    0.0 fps  gpu  -1.00 ms (max   0.00)  "
            "cpu  0.00 ms (max  0.00)\n");
}

// The first candidate folder holding a "perf_on" marker wins; FX_PERF turns logging on without a
// marker, using the first candidate, or the current folder (empty path) when there are no
// candidates. The candidate list repeats its first folder.
TEST(LogSwitchBoardTest, ChoosesTheFirstFolderWithAMarker) {
  struct Case {
    const char* label;
    std::vector<std::string> folders;
    std::vector<std::string> markers;
    bool perfVariable;
    bool enabled;
    std::string folder;
  };
  const std::vector<std::string> windowsLike = {"C:\\Users\\a\\Documents\\VyrFX\\", "D:\\OneDrive\\Documents\\VyrFX\\",
                                                "C:\\Users\\a\\Documents\\VyrFX\\", "C:\\Users\\Public\\Documents\\VyrFX\\"};
  const Case cases[] = {
      {"nothing", windowsLike, {}, false, false, ""},
      {"OneDrive beats USERPROFILE", windowsLike, {windowsLike[1], windowsLike[3]}, false, true, windowsLike[1]},
      {"PUBLIC alone", windowsLike, {windowsLike[3]}, false, true, windowsLike[3]},
      {"a marker beats the first candidate of FX_PERF", windowsLike, {windowsLike[3]}, true, true, windowsLike[3]},
      {"FX_PERF alone: the first candidate", windowsLike, {}, true, true, windowsLike[0]},
      {"FX_PERF without candidates: the current folder", {}, {}, true, true, ""},
  };
  for (const Case& c : cases) {
    FakeLogEnvironment environment;
    environment.folders = c.folders;
    environment.perfVariable = c.perfVariable;
    // A marker is the file "perf_on" inside a candidate folder.
    for (const std::string& folder : c.markers) environment.files.insert(folder + "perf_on");
    LogSwitchBoard board(environment);
    // A single refresh scans and settles the choice.
    board.Refresh(1.0);
    EXPECT_EQ(board.Enabled(), c.enabled) << c.label;
    EXPECT_EQ(board.Folder(), c.folder) << c.label;
  }
}

TEST(LogSwitchBoardTest, ScansAtMostEveryThreeSecondsUnlessTheClockWentBack) {
  FakeLogEnvironment environment;
  environment.folders = {"a/", "b/"};
  LogSwitchBoard board(environment);
  struct Step {
    double now;
    bool scans;
  };
  // A scan is due 3 s after the last one, so 102.99 is just short and 103.0 scans; after the
  // backward scan at 95.0, the next falls due at 98.0.
  const Step steps[] = {
      {100.0, true},  {101.0, false}, {102.99, false}, {103.0, true}, {105.0, false},
      {96.5, false},  // back by 8.5 s: the next scan (106) lies 9.5 s ahead, within reason
      {95.0, true},   // 11 s ahead: the clock went back
      {97.0, false},  {98.0, true},
  };
  for (const Step& step : steps) {
    // Whether a scan happened is read from the environment's count of existence checks.
    const int before = environment.existenceChecks;
    board.Refresh(step.now);
    EXPECT_EQ(environment.existenceChecks != before, step.scans) << "at " << step.now;
  }
}

TEST_F(PerformanceLogTest, WithoutASwitchNothingIsWrittenAndNoQueryIsMade) {
  // With no marker and no FX_PERF variable the log stays off.
  RunUntil(log_, 130.0);
  EXPECT_FALSE(log_.IsOn());
  // Being off costs nothing: no query is created or recorded, and no append is tried.
  EXPECT_EQ(queries_.creations, 0);
  EXPECT_EQ(queries_.records, 0);
  EXPECT_EQ(environment_.appendAttempts, 0);
}

TEST_F(PerformanceLogTest, AMarkerTurnsTheLogOnAndOffWithinThreeSeconds) {
  RunUntil(log_, 110.0);
  ASSERT_FALSE(log_.IsOn());
  // The marker goes in the second candidate folder, so the log goes there.
  environment_.files.insert("onedrive/perf_on");
  const double markerMade = environment_.now;
  double turnedOn = 0.0, firstLine = 0.0;
  RunUntil(log_, 130.0, [&] {
    // Zero means not yet seen, since the fake clock is well past zero by then.
    if (!turnedOn && log_.IsOn()) turnedOn = environment_.now;
    if (!firstLine && !Lines("onedrive/perf.log").empty()) firstLine = environment_.now;
  });
  ASSERT_GT(turnedOn, 0.0);
  // Noticed at the next scan, which is at most 3 s away, plus the frame it lands in.
  EXPECT_LE(turnedOn - markerMade, 3.0 + kFrame);
  EXPECT_EQ(log_.LogPath(), "onedrive/perf.log");
  // The first line comes one 5 s interval after the log turns on, within two frames because both
  // moments are only seen at frame ends.
  EXPECT_NEAR(firstLine - turnedOn, 5.0, 2 * kFrame);
  ASSERT_GE(Lines("onedrive/perf.log").size(), 3u);  // at 5 s steps until 130
  const LineValues first = Parse(Lines("onedrive/perf.log")[0]);
  EXPECT_NEAR(first.fps, 60.0f, 0.5f);
  EXPECT_NEAR(first.cpu, kFrameCpu * 1000.0, 0.01);
  // The GPU column shows the 2 ms the fake queries report, and the CPU column the 4 ms each frame
  // spends between start and end.
  EXPECT_NEAR(first.gpu, 2.0f, 0.01f);
  EXPECT_EQ(first.width, 1280);
  EXPECT_EQ(first.scale, 100.0f);

  environment_.files.erase("onedrive/perf_on");
  const double markerRemoved = environment_.now;
  double turnedOff = 0.0;
  RunUntil(log_, 150.0, [&] {
    if (!turnedOff && !log_.IsOn()) turnedOff = environment_.now;
  });
  ASSERT_GT(turnedOff, 0.0);
  EXPECT_LE(turnedOff - markerRemoved, 3.0 + kFrame);
  const size_t linesWhileOn = Lines("onedrive/perf.log").size();
  // The log was on for roughly 20 s, so at most five 5 s lines were written.
  EXPECT_LE(linesWhileOn, 5u);

  // On again: a fresh interval, so the next line comes 5 s after, with only its own frames.
  environment_.files.insert("onedrive/perf_on");
  double onAgain = 0.0, nextLine = 0.0;
  RunUntil(log_, 170.0, [&] {
    if (!onAgain && log_.IsOn()) onAgain = environment_.now;
    if (!nextLine && Lines("onedrive/perf.log").size() > linesWhileOn) nextLine = environment_.now;
  });
  ASSERT_GT(onAgain, 0.0);
  EXPECT_NEAR(nextLine - onAgain, 5.0, 2 * kFrame);
  // 60 fps shows that frames from the off period did not join the new interval.
  EXPECT_NEAR(Parse(Lines("onedrive/perf.log")[linesWhileOn]).fps, 60.0f, 0.5f);
}

// With FX_PERF and no candidate folders the log goes to a bare "perf.log".
TEST_F(PerformanceLogTest, PerfVariableWithoutCandidatesWritesInTheCurrentFolder) {
  environment_.folders.clear();
  environment_.perfVariable = true;
  RunUntil(log_, 106.0);
  EXPECT_EQ(log_.LogPath(), "perf.log");
  // After about 6 s exactly one 5 s line has been written.
  EXPECT_EQ(Lines("perf.log").size(), 1u);
}

TEST_F(PerformanceLogTest, AMissingFolderLosesLinesButMeasuringGoesOn) {
  environment_.perfVariable = true;
  // FX_PERF picks the first candidate, "docs/", which is made to fail on every append.
  environment_.missingFolders.insert("docs/");
  RunUntil(log_, 111.0);
  // Appends are still tried on schedule; the lines they carry are lost.
  EXPECT_EQ(environment_.appendAttempts, 2);  // at 5 s and 10 s
  EXPECT_TRUE(Lines("docs/perf.log").empty());
  environment_.missingFolders.clear();
  RunUntil(log_, 116.0);
  ASSERT_EQ(Lines("docs/perf.log").size(), 1u);
  // Each interval restarts even when its line could not be written, so the next line covers only
  // its own 5 s.
  EXPECT_NEAR(Parse(Lines("docs/perf.log")[0]).fps, 60.0f, 0.5f);  // the last 5 s only
}

TEST_F(PerformanceLogTest, BusyQueryPairsStillCountForFramesAndCpu) {
  environment_.perfVariable = true;
  // The fake queries never report a result, so every pair stays in flight.
  queries_.ready = false;
  RunUntil(log_, 106.0);
  // Four pairs in flight, then no frame takes stamps until one is read.
  EXPECT_EQ(queries_.records, 8);
  ASSERT_EQ(Lines("docs/perf.log").size(), 1u);
  const LineValues line = Parse(Lines("docs/perf.log")[0]);
  EXPECT_NEAR(line.fps, 60.0f, 0.5f);
  EXPECT_NEAR(line.cpu, kFrameCpu * 1000.0, 0.01);
  // No GPU sample was read, so the GPU column shows -1.
  EXPECT_EQ(line.gpu, -1.0f);

  // Once they are ready, every frame is GPU-timed again.
  queries_.ready = true;
  RunUntil(log_, 111.0);
  EXPECT_NEAR(Parse(Lines("docs/perf.log")[1]).gpu, 2.0f, 0.01f);
}

// Pairs recorded while the log was on but still unread when it turned off must not reach a later
// interval.
TEST_F(PerformanceLogTest, PairsLeftPendingWhileOffAreNotCounted) {
  environment_.files.insert("docs/perf_on");
  // A 999 ms result would show at once in the GPU maximum if such a pair were counted.
  queries_.gpuNanoseconds = 999000000;  // unmistakable if ever counted
  queries_.ready = false;
  RunUntil(log_, 103.0);
  environment_.files.erase("docs/perf_on");
  RunUntil(log_, 110.0);
  ASSERT_FALSE(log_.IsOn());
  queries_.ready = true;
  queries_.gpuNanoseconds = 2000000;
  environment_.files.insert("docs/perf_on");
  RunUntil(log_, 120.0);
  ASSERT_FALSE(Lines("docs/perf.log").empty());
  // The maximum matches the 2 ms of pairs made after the log came back on.
  EXPECT_NEAR(Parse(Lines("docs/perf.log").back()).gpuMax, 2.0f, 0.01f);
}

TEST_F(PerformanceLogTest, CleanDeletesTheQueriesAndStartsAfresh) {
  environment_.perfVariable = true;
  RunUntil(log_, 104.0);
  ASSERT_TRUE(log_.IsOn());
  ASSERT_TRUE(queries_.Exist());
  // Clean turns the log off and deletes its queries, exactly once.
  log_.Clean();
  EXPECT_FALSE(log_.IsOn());
  EXPECT_FALSE(queries_.Exist());
  EXPECT_EQ(queries_.deletions, 1);

  // The next frame looks at the switch at once and times a fresh interval with new queries.
  environment_.now += 1.0;  // the host took a second to set up again
  const double restarted = environment_.now;
  // This frame scans at once instead of waiting out the 3 s scan period, and creates a second set
  // of queries.
  Frame(log_);
  EXPECT_TRUE(log_.IsOn());
  EXPECT_EQ(queries_.creations, 2);
  // Just before restart + 5 s no line exists yet; one frame past it, exactly one does, so the
  // interval began at the restart.
  RunUntil(log_, restarted + 5.0 - kFrame / 2);
  EXPECT_TRUE(Lines("docs/perf.log").empty());
  RunUntil(log_, restarted + 5.0 + kFrame);
  ASSERT_EQ(Lines("docs/perf.log").size(), 1u);
  EXPECT_NEAR(Parse(Lines("docs/perf.log")[0]).fps, 60.0f, 0.5f);
}

TEST_F(PerformanceLogTest, InstancesShareOneScanEveryThreeSeconds) {
  FakeTimestampQueries otherQueries;
  // Both logs share the same switch board, so its scan serves both.
  PerformanceLog other(environment_, board_, otherQueries, "Vyr Lumiveil");
  environment_.files.insert("profile/perf_on");
  while (environment_.now < 130.0) {
    Frame(log_);
    Frame(other);
  }
  // Three existence checks per scan (the marker is in the last folder), one scan per 3 s.
  EXPECT_LE(environment_.existenceChecks, 3 * 11);
  EXPECT_GE(environment_.existenceChecks, 3 * 9);
  // Each instance writes its own line every 5 s into the same file, five each.
  EXPECT_EQ(Lines("profile/perf.log").size(), 2u * 5u);
}

}  // namespace
}  // namespace vyr::test
