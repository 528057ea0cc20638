// The performance log and the pass timer through the built plugin: off unless switched on,
// no GL object while off, and the same picture either way. The switches are read from the
// environment; the pass timer's only as the module loads, so the tests load it again.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/hosttests/pipeline_host_fixture.h"

namespace vyr::test {
namespace {

namespace fs = std::filesystem;

// Query objects on the context that are not in `before` (a pass timer loaded by an earlier
// test keeps its own for the life of the context).
std::vector<GLuint> NewQueries(const std::vector<GLuint>& before = {}) {
  std::vector<GLuint> names;
  const GLuint end = NamesEnd(glGenQueries, glDeleteQueries);
  for (GLuint name = 1; name < end; ++name) {
    if (glIsQuery(name) && std::find(before.begin(), before.end(), name) == before.end()) names.push_back(name);
  }
  return names;
}

// Every candidate folder of the log points into a fresh folder of the test's own, which
// holds the Documents/VyrFX folders the log would write into.
class PipelineDiagnosticsGLTest : public PipelineHostGLTest {
 protected:
  void SetUp() override {
    home_ = fs::temp_directory_path() / ("vyr_diagnostics_" + std::to_string(platform::MonotonicNanoseconds()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(home_);
    fs::create_directories(home_ / "Documents" / "VyrFX");
    for (const char* name : kRedirected) {
      std::string value;
      saved_.push_back({name, platform::GetEnvironmentVariable(name, &value), value});
      setenv(name, home_.u8string().c_str(), 1);
    }
    unsetenv("FX_PERF");
    unsetenv("FX_PASS_TIMES");
    PipelineHostGLTest::SetUp();
  }

  void TearDown() override {
    PipelineHostGLTest::TearDown();
    unsetenv("FX_PERF");
    unsetenv("FX_PASS_TIMES");
    for (const Saved& s : saved_) {
      if (s.set) setenv(s.name, s.value.c_str(), 1);
      else unsetenv(s.name);
    }
    std::error_code ignored;
    fs::remove_all(home_, ignored);
  }

  // The module's process-wide switches start again from the environment as it is now.
  void ReloadPlugin() {
    ASSERT_TRUE(driver_.Deinitialise());
    std::string error;
    ASSERT_TRUE(driver_.Load(VYRLUMIVEIL_PATH, &error)) << error;
    ASSERT_TRUE(driver_.Initialise());
  }

  std::vector<fs::path> FilesUnderHome() const {
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(home_)) {
      if (entry.is_regular_file()) files.push_back(entry.path());
    }
    return files;
  }

  static constexpr const char* kRedirected[] = {"HOME", "OneDrive", "USERPROFILE", "PUBLIC"};
  struct Saved {
    const char* name;
    bool set;
    std::string value;
  };
  fs::path home_;
  std::vector<Saved> saved_;
};

TEST_F(PipelineDiagnosticsGLTest, OffWithoutSwitchesNoQueryAndNoFile) {
  MakeFrame(64, 36);
  const std::vector<GLuint> before = NewQueries();
  FFInstanceID instance = Instantiate();
  for (int f = 0; f < 6; ++f) RenderPerformerFrame(instance, FrameTime(f));
  EXPECT_TRUE(NewQueries(before).empty());
  EXPECT_TRUE(FilesUnderHome().empty());
  Deinstantiate(instance);

  // The same scan sees the log's queries once it is on, and none after de-instantiation.
  setenv("FX_PERF", "1", 1);
  ReloadPlugin();
  instance = Instantiate();
  for (int f = 0; f < 6; ++f) RenderPerformerFrame(instance, FrameTime(f));
  EXPECT_EQ(NewQueries(before).size(), 8u);
  Deinstantiate(instance);
  EXPECT_TRUE(NewQueries(before).empty());
}

TEST_F(PipelineDiagnosticsGLTest, SwitchesLeaveThePictureAlone) {
  MakeFrame(96, 54);
  constexpr int kFramesEach = 15;
  // With the switches on a second instance takes turns with the first; the pass timer
  // counts the frames of both.
  auto run = [&](bool second, std::vector<Picture>* pictures, std::vector<std::string>* printed) {
    FFInstanceID a = Instantiate();
    FFInstanceID b = second ? Instantiate() : nullptr;
    Set(a, "Motion_Mode", 1.0f);  // every stage of the schedule draws
    Set(a, "Render_Scale", 2.0f);
    for (int f = 0; f < kFramesEach; ++f) {
      ::testing::internal::CaptureStderr();
      pictures->push_back(RenderPerformerFrame(a, FrameTime(f)));
      if (b) RenderPerformerFrame(b, FrameTime(f));
      printed->push_back(::testing::internal::GetCapturedStderr());
    }
    Deinstantiate(a);
    if (b) Deinstantiate(b);
  };
  std::vector<Picture> off, on;
  std::vector<std::string> printedOff, printedOn;
  run(false, &off, &printedOff);

  setenv("FX_PERF", "1", 1);
  setenv("FX_PASS_TIMES", "1", 1);
  ReloadPlugin();
  run(true, &on, &printedOn);

  ASSERT_EQ(off.size(), on.size());
  for (size_t f = 0; f < off.size(); ++f) EXPECT_EQ(off[f].rgba, on[f].rgba) << "frame " << f;
  for (const std::string& text : printedOff) EXPECT_EQ(text.find("passes ms:"), std::string::npos) << text;
  // The 30th frame of the process is the second instance's 15th.
  for (int f = 0; f + 1 < kFramesEach; ++f) EXPECT_EQ(printedOn[f].find("passes ms:"), std::string::npos) << f;
  EXPECT_NE(printedOn.back().find("passes ms: stab "), std::string::npos) << printedOn.back();
  EXPECT_NE(printedOn.back().find(" main "), std::string::npos);
  EXPECT_NE(printedOn.back().find(" debris "), std::string::npos);
}

}  // namespace
}  // namespace vyr::test
