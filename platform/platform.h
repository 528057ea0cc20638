#pragma once
// The few operating-system services the plugin needs, behind one interface with a
// Windows side and a POSIX side. Nothing else in the plugin includes system headers.
#include <cstdint>
#include <string>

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

#ifdef _WIN32
// Our strings are UTF-8; the Windows wide-character APIs (paths, environment) take UTF-16.
std::wstring Utf8ToUtf16(const std::string& text);
std::string Utf16ToUtf8(const std::wstring& text);
#endif

}  // namespace vyr::platform
