#pragma once
// The few operating-system services the plugin needs, behind one interface with a
// Windows side and a POSIX side. Nothing else in the plugin includes system headers.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vyr::platform {

// Opaque identity of the GL context current on the calling thread (null when none).
// Used only to tag shared GL objects with the context that owns them.
using GLContextHandle = const void*;
GLContextHandle CurrentGLContext();

// System time of day in nanoseconds, with the best resolution the system offers.
// It follows the system clock, so it can jump backwards when the clock is set.
int64_t WallClockNanoseconds();

// A clock that never goes backwards, in nanoseconds from an arbitrary origin.
int64_t MonotonicNanoseconds();

// Text for an attached debugger (OutputDebugString on Windows; standard error elsewhere).
void DebuggerOutput(const char* text);

// True when the variable exists (even when empty); its value goes to *value when given.
bool GetEnvironmentVariable(const char* name, std::string* value = nullptr);

// Folders the performance log looks in for its "perf_on" marker, in order of preference,
// each ending with the path separator. Read from the system on every call; none is tested
// for existence or created.
std::vector<std::string> PerformanceLogFolders();

// Paths are UTF-8. True when something exists at the path.
bool FileExists(const std::string& path);
// Opens the file for appending in binary mode (made when missing), writes the bytes and
// closes it. False when it cannot be opened.
bool AppendToFile(const std::string& path, const char* bytes, size_t length);

// The local time as "YYYY-MM-DD hh:mm:ss" into `text` (20 characters with the terminator).
void LocalTimeStamp(char (&text)[20]);

#ifdef _WIN32
// Our strings are UTF-8; the Windows wide-character APIs (paths, environment) take UTF-16.
std::wstring Utf8ToUtf16(const std::string& text);
std::string Utf16ToUtf8(const std::wstring& text);
// A path for the wide file calls: from UTF-8, or from the ANSI code page when the bytes
// are not valid UTF-8 (a path typed in the system's legacy encoding).
std::wstring PathToUtf16(const std::string& path);
#endif

}  // namespace vyr::platform
