// The Windows side of the platform layer, in a Windows process.
#include <windows.h>
// windows.h maps this name to its A/W variants, which would hide the platform layer's.
#undef GetEnvironmentVariable

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "host/core/headless_gl_context.h"
#include "platform/platform.h"

namespace vyr::platform {
namespace {

// "a", "ä" (2 UTF-8 bytes), "€" (3), "😀" (4, a surrogate pair in UTF-16).
const std::string kMixedText = "a\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80";
const std::wstring kMixedWide = L"a\u00E4\u20AC\U0001F600";

TEST(PlatformWindows, Utf8AndUtf16RoundTrip) {
  EXPECT_EQ(Utf8ToUtf16(kMixedText), kMixedWide);
  EXPECT_EQ(Utf8ToUtf16(kMixedText).size(), 5u);
  EXPECT_EQ(Utf16ToUtf8(kMixedWide), kMixedText);
  EXPECT_EQ(Utf8ToUtf16(""), L"");
  EXPECT_EQ(Utf16ToUtf8(L""), "");
  const std::string path = "C:\\Users\\J\xC3\xBCrgen\\Documents\\VyrFX\\perf.log";
  EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(path)), path);
}

TEST(PlatformWindows, EnvironmentVariablesInUtf8) {
  const std::wstring name = L"VYR_TEST_\u00C4";
  SetEnvironmentVariableW(name.c_str(), nullptr);
  std::string value = "untouched";
  EXPECT_FALSE(GetEnvironmentVariable("VYR_TEST_\xC3\x84", &value));
  EXPECT_EQ(value, "untouched");

  ASSERT_TRUE(SetEnvironmentVariableW(name.c_str(), kMixedWide.c_str()));
  EXPECT_TRUE(GetEnvironmentVariable("VYR_TEST_\xC3\x84"));
  ASSERT_TRUE(GetEnvironmentVariable("VYR_TEST_\xC3\x84", &value));
  EXPECT_EQ(value, kMixedText);

  // Set but empty is still set.
  ASSERT_TRUE(SetEnvironmentVariableW(name.c_str(), L""));
  ASSERT_TRUE(GetEnvironmentVariable("VYR_TEST_\xC3\x84", &value));
  EXPECT_EQ(value, "");

  const std::wstring longValue(5000, L'x');
  ASSERT_TRUE(SetEnvironmentVariableW(name.c_str(), longValue.c_str()));
  ASSERT_TRUE(GetEnvironmentVariable("VYR_TEST_\xC3\x84", &value));
  EXPECT_EQ(value, std::string(5000, 'x'));
  SetEnvironmentVariableW(name.c_str(), nullptr);
}

TEST(PlatformWindows, WallClockCountsFromTheUnixEpoch) {
  // The C++ runtime's system clock has the Unix epoch too; both read the same system time.
  const int64_t runtime = std::chrono::duration_cast<std::chrono::nanoseconds>(
                              std::chrono::system_clock::now().time_since_epoch()).count();
  const int64_t ours = WallClockNanoseconds();
  EXPECT_LT(std::llabs(ours - runtime), 1000000000LL);
  EXPECT_GT(ours, 1600000000LL * 1000000000LL);  // after September 2020
}

TEST(PlatformWindows, MonotonicClockRunsInNanoseconds) {
  const int64_t before = MonotonicNanoseconds();
  Sleep(50);
  const int64_t after = MonotonicNanoseconds();
  // Wide bounds: a busy machine may sleep much longer, but never shorter or in other units.
  EXPECT_GE(after - before, 40000000LL);
  EXPECT_LT(after - before, 10000000000LL);
}

TEST(PlatformWindows, CurrentGLContextNamesTheWglContext) {
  host::HeadlessGLContext context;
  std::string error;
  ASSERT_TRUE(context.Create(&error)) << error;
  EXPECT_NE(CurrentGLContext(), nullptr);
  EXPECT_EQ(CurrentGLContext(), static_cast<GLContextHandle>(wglGetCurrentContext()));
  context.Destroy();
  EXPECT_EQ(CurrentGLContext(), nullptr);
}

}  // namespace
}  // namespace vyr::platform
