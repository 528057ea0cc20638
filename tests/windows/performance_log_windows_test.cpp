// The performance log on Windows' own Documents folder, environment and files, built as in
// the plugin DLL; only the clock is the test's, so no test waits for the 5 s line.
#include <windows.h>
#include <shlobj.h>
// windows.h maps this name to its A/W variants, which would hide the platform layer's.
#undef GetEnvironmentVariable

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "framework/diagnostics/log_switch_board.h"
#include "framework/diagnostics/performance_log.h"
#include "platform/platform.h"
#include "tests/support/fake_log_environment.h"

namespace vyr::test {
namespace {

// The system's folders, variables and files with a clock the test moves.
class SystemWithTestClock : public diagnostics::LogEnvironment {
 public:
  // The clock moves only when the test adds to it. Every other call goes to the system
  // environment, so the folders, variables and files are real.
  double now = 1000.0;
  double Now() override { return now; }
  bool PerfVariableSet() override { return system_.PerfVariableSet(); }
  std::vector<std::string> CandidateFolders() override { return system_.CandidateFolders(); }
  bool FileExists(const std::string& path) override { return system_.FileExists(path); }
  bool AppendToFile(const std::string& path, const char* bytes, size_t length) override {
    return system_.AppendToFile(path, bytes, length);
  }
  void LocalTimeStamp(char (&text)[20]) override { system_.LocalTimeStamp(text); }

 private:
  diagnostics::LogEnvironment& system_ = diagnostics::SystemLogEnvironment();
};

std::wstring Wide(const std::string& utf8) { return platform::Utf8ToUtf16(utf8); }

// Asks the shell for the user's Documents folder. If that fails, the zeroed buffer gives an empty
// string and the expectation fails.
std::string ShellDocuments() {
  wchar_t path[MAX_PATH] = {};
  EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, 0, path), S_OK);
  return platform::Utf16ToUtf8(path);
}

// Opens the file through its UTF-16 path, so Unicode names work. A file that cannot be opened
// reads as empty.
std::string ReadFile(const std::string& path) {
  std::string text;
  if (std::FILE* file = _wfopen(Wide(path).c_str(), L"rb")) {
    char buffer[1024];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
    std::fclose(file);
  }
  return text;
}

void WriteMarker(const std::string& folder) {
  // Appending zero bytes creates an empty perf_on marker.
  ASSERT_TRUE(platform::AppendToFile(folder + "perf_on", "", 0)) << folder;
}

// "Jürgen Ж€": characters inside and outside every Western ANSI code page.
const std::string kUserName = "J\xC3\xBCrgen \xD0\x96\xE2\x82\xAC";

class PerformanceLogWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH] = {};
    ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
    // The root in the temp folder includes the non-ASCII user name and the process id, so paths
    // are Unicode and differ per process.
    root_ = platform::Utf16ToUtf8(temp) + "vyr perf " + kUserName + " " + std::to_string(GetCurrentProcessId());
    // Each variable is saved as set or unset, with its value.
    for (const char* variable : kVariables) {
      std::string value;
      saved_.push_back({variable, platform::GetEnvironmentVariable(variable, &value), value});
    }
    SetEnvironmentVariableW(L"FX_PERF", nullptr);
    MakeFolder(root_);
  }
  void TearDown() override {
    for (const Saved& s : saved_) {
      // A variable that was unset before the test is removed again.
      SetEnvironmentVariableW(Wide(s.name).c_str(), s.set ? Wide(s.value).c_str() : nullptr);
    }
    // Going backwards deletes files before their folders and inner folders before outer ones; a
    // trailing backslash marks a folder.
    for (auto it = made_.rbegin(); it != made_.rend(); ++it) {
      const std::wstring path = platform::PathToUtf16(*it);
      if (path.back() == L'\\') RemoveDirectoryW(path.c_str());
      else DeleteFileW(path.c_str());
    }
  }

  // Made now, removed after the test (in reverse order).
  void MakeFolder(const std::string& folder) {
    // An existing folder is not recorded, so teardown never removes a folder it did not make.
    if (platform::FileExists(folder)) return;
    ASSERT_TRUE(CreateDirectoryW(Wide(folder).c_str(), nullptr)) << folder;
    made_.push_back(folder + "\\");
  }
  // A "<base>\Documents\VyrFX\" folder, made.
  std::string MakeLogFolder(const std::string& base) {
    MakeFolder(base);
    MakeFolder(base + "\\Documents");
    MakeFolder(base + "\\Documents\\VyrFX");
    return base + "\\Documents\\VyrFX\\";
  }
  // Files made by the test or by the log are recorded for deletion as well.
  void Remember(const std::string& file) { made_.push_back(file); }

  // Frames at 60 fps on the test's clock for `seconds`.
  void RunFrames(SystemWithTestClock& environment, diagnostics::PerformanceLog& log, double seconds) {
    // Each frame spends 2 ms between FrameStart and FrameEnd, which the log reports as cpu 2.00
    // ms, then waits out the rest of 1/60 s. Running 5.5 s passes the 5 s line.
    const double end = environment.now + seconds;
    while (environment.now < end) {
      log.FrameStart();
      environment.now += 0.002;
      log.FrameEnd(1920, 1080, 0.5f);
      environment.now += 1.0 / 60.0 - 0.002;
    }
  }

  static constexpr const char* kVariables[] = {"OneDrive", "USERPROFILE", "PUBLIC"};
  struct Saved {
    std::string name;
    bool set;
    std::string value;
  };
  std::string root_;
  std::vector<Saved> saved_;
  std::vector<std::string> made_;
};

TEST_F(PerformanceLogWindowsTest, CandidatesAreDocumentsThenOneDriveUserProfileAndPublic) {
  const std::string oneDrive = root_ + "\\OneDrive " + kUserName;
  const std::string profile = root_ + "\\Users\\" + kUserName;
  const std::string publicFolder = root_ + "\\Users\\Public";
  ASSERT_TRUE(SetEnvironmentVariableW(L"OneDrive", Wide(oneDrive).c_str()));
  ASSERT_TRUE(SetEnvironmentVariableW(L"USERPROFILE", Wide(profile).c_str()));
  ASSERT_TRUE(SetEnvironmentVariableW(L"PUBLIC", Wide(publicFolder).c_str()));
  // Documents comes first, then each variable's folder plus \Documents\VyrFX\; none of these
  // folders is created here.
  const std::vector<std::string> expected = {ShellDocuments() + "\\VyrFX\\", oneDrive + "\\Documents\\VyrFX\\",
                                             profile + "\\Documents\\VyrFX\\", publicFolder + "\\Documents\\VyrFX\\"};
  EXPECT_EQ(platform::PerformanceLogFolders(), expected);

  // A variable that is not set gives no entry.
  SetEnvironmentVariableW(L"OneDrive", nullptr);
  // The remaining entries keep their order.
  EXPECT_EQ(platform::PerformanceLogFolders(), (std::vector<std::string>{expected[0], expected[2], expected[3]}));
}

TEST_F(PerformanceLogWindowsTest, OneDriveMarkerWinsAndTheLineLandsOnAUnicodePath) {
  const std::string oneDrive = MakeLogFolder(root_ + "\\OneDrive " + kUserName);
  const std::string profile = MakeLogFolder(root_ + "\\" + kUserName);
  ASSERT_TRUE(SetEnvironmentVariableW(L"OneDrive", Wide(root_ + "\\OneDrive " + kUserName).c_str()));
  ASSERT_TRUE(SetEnvironmentVariableW(L"USERPROFILE", Wide(root_ + "\\" + kUserName).c_str()));
  // With PUBLIC unset, it adds no candidate.
  SetEnvironmentVariableW(L"PUBLIC", nullptr);
  WriteMarker(oneDrive);
  WriteMarker(profile);
  Remember(oneDrive + "perf_on");
  Remember(profile + "perf_on");
  Remember(oneDrive + "perf.log");

  SystemWithTestClock environment;
  diagnostics::LogSwitchBoard board(environment);
  FakeTimestampQueries queries;
  diagnostics::PerformanceLog log(environment, board, queries, "Vyr Lumiveil");
  RunFrames(environment, log, 5.5);
  // With markers in both folders, OneDrive, the earlier candidate, takes the log, and the profile
  // folder gets none.
  EXPECT_EQ(log.LogPath(), oneDrive + "perf.log");
  const std::string text = ReadFile(oneDrive + "perf.log");
  // The 0.5 scale passed to FrameEnd shows as 50%.
  EXPECT_NE(text.find("  Vyr Lumiveil       1920x1080  scale  50%   "), std::string::npos) << text;
  EXPECT_NE(text.find(" fps  gpu   2.00 ms (max   2.00)  cpu  2.00 ms (max  2.00)\n"), std::string::npos) << text;
  EXPECT_EQ(text.back(), '\n');
  EXPECT_FALSE(platform::FileExists(profile + "perf.log"));
}

TEST_F(PerformanceLogWindowsTest, DocumentsMarkerComesFirst) {
  const std::string documents = ShellDocuments();
  ASSERT_FALSE(documents.empty());
  const std::string folder = documents + "\\VyrFX\\";
  MakeFolder(documents + "\\VyrFX");
  // A perf.log already in the real Documents folder is kept; only one made here is recorded for
  // deletion.
  const bool hadLog = platform::FileExists(folder + "perf.log");
  WriteMarker(folder);
  Remember(folder + "perf_on");
  if (!hadLog) Remember(folder + "perf.log");
  const std::string profile = MakeLogFolder(root_ + "\\profile");
  ASSERT_TRUE(SetEnvironmentVariableW(L"USERPROFILE", Wide(root_ + "\\profile").c_str()));
  WriteMarker(profile);
  Remember(profile + "perf_on");

  SystemWithTestClock environment;
  diagnostics::LogSwitchBoard board(environment);
  FakeTimestampQueries queries;
  diagnostics::PerformanceLog log(environment, board, queries, "Vyr Lumiveil");
  // The log appends to the file, so growth over the earlier size shows that a line was written.
  const size_t before = ReadFile(folder + "perf.log").size();
  RunFrames(environment, log, 5.5);
  EXPECT_EQ(log.LogPath(), folder + "perf.log");
  EXPECT_GT(ReadFile(folder + "perf.log").size(), before);
  EXPECT_FALSE(platform::FileExists(profile + "perf.log"));
}

TEST_F(PerformanceLogWindowsTest, PathsThatAreNotUtf8ComeFromTheAnsiCodePage) {
  // "café" in a Western code page: 0xE9 alone is no UTF-8.
  const std::string ansiName = "vyr caf\xE9 " + std::to_string(GetCurrentProcessId()) + ".txt";
  wchar_t expected[64] = {};
  // The expected name uses the machine's own ANSI code page, so the check follows whatever code
  // page is set.
  const int length = MultiByteToWideChar(CP_ACP, 0, ansiName.data(), int(ansiName.size()), expected, 64);
  ASSERT_GT(length, 0);
  EXPECT_EQ(platform::PathToUtf16(ansiName), std::wstring(expected, size_t(length)));
  // Valid UTF-8 is still read as UTF-8.
  EXPECT_EQ(platform::PathToUtf16(kUserName), L"J\u00FCrgen \u0416\u20AC");

  // The whole path is converted one way, so the folder has only ASCII in it here.
  wchar_t temp[MAX_PATH] = {};
  ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
  const std::string path = platform::Utf16ToUtf8(temp) + ansiName;
  ASSERT_TRUE(platform::AppendToFile(path, "x", 1)) << path;
  Remember(path);
  // The file must exist under the wide temp path joined to the name the ANSI code page gives.
  EXPECT_NE(GetFileAttributesW((std::wstring(temp) + std::wstring(expected, size_t(length))).c_str()),
            INVALID_FILE_ATTRIBUTES);
}

}  // namespace
}  // namespace vyr::test
