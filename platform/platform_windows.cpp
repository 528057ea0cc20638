/*
 * Windows side of the platform interface. Strings stay UTF-8 in the plugin and become UTF-16 for
 * the wide calls; paths fall back to the ANSI code page when their bytes are not valid UTF-8. Wall
 * time uses the most precise system-time call the running Windows offers, looked up once.
 * Monotonic time comes from the performance counter. The Documents folder comes from shell32,
 * loaded only for that one call.
 */
#include "platform/platform.h"

#include <windows.h>

#include <cstdio>
#include <ctime>

// windows.h maps this name to its A/W variants; ours is a different function.
#undef GetEnvironmentVariable

namespace vyr::platform {

GLContextHandle CurrentGLContext() { return wglGetCurrentContext(); }

namespace {

using GetSystemTimeFunction = void(WINAPI*)(LPFILETIME);

// The precise variant exists from Windows 8 on; older systems tick every 10-16 ms.
GetSystemTimeFunction SystemTimeFunction() {
  // kernel32 is loaded in every Windows process, so no reference needs taking or freeing.
  HMODULE kernel32 = GetModuleHandleW(L"kernel32.dll");
  FARPROC precise = kernel32 ? GetProcAddress(kernel32, "GetSystemTimePreciseAsFileTime") : nullptr;
  return precise ? reinterpret_cast<GetSystemTimeFunction>(reinterpret_cast<void*>(precise)) : &GetSystemTimeAsFileTime;
}

// FILETIME counts 100 ns ticks from 1601-01-01; this many lie before 1970-01-01.
constexpr int64_t kUnixEpochInFileTimeTicks = 116444736000000000LL;

}  // namespace

int64_t WallClockNanoseconds() {
  static const GetSystemTimeFunction getSystemTime = SystemTimeFunction();
  FILETIME now{};
  getSystemTime(&now);
  // The two 32-bit halves join into one tick count; minus the epoch offset, times 100, gives
  // nanoseconds since 1970.
  const int64_t ticks = int64_t((uint64_t(now.dwHighDateTime) << 32) | now.dwLowDateTime);
  return (ticks - kUnixEpochInFileTimeTicks) * 100;
}

int64_t MonotonicNanoseconds() {
  // Queried once: the counter frequency does not change while the system runs.
  static const int64_t frequency = [] {
    LARGE_INTEGER f{};
    QueryPerformanceFrequency(&f);
    return int64_t(f.QuadPart);
  }();
  LARGE_INTEGER counter{};
  QueryPerformanceCounter(&counter);
  // Split so that counter * 1e9 cannot overflow after long uptimes.
  const int64_t seconds = counter.QuadPart / frequency;
  const int64_t rest = counter.QuadPart % frequency;
  // Example: frequency 10000000 and counter 25000003 give seconds 2 and rest 5000003, which adds
  // 500000300, for 2500000300 ns.
  return seconds * 1000000000LL + rest * 1000000000LL / frequency;
}

void DebuggerOutput(const char* text) { OutputDebugStringA(text); }

std::wstring Utf8ToUtf16(const std::string& text) {
  if (text.empty()) return std::wstring();
  // The first call only sizes and the second fills; a failed sizing call gives an empty string.
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
  std::wstring wide(size_t(length > 0 ? length : 0), L'\0');
  if (length > 0) MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), wide.data(), length);
  return wide;
}

std::string Utf16ToUtf8(const std::wstring& text) {
  if (text.empty()) return std::string();
  const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
  std::string narrow(size_t(length > 0 ? length : 0), '\0');
  if (length > 0) WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), narrow.data(), length, nullptr, nullptr);
  return narrow;
}

bool GetEnvironmentVariable(const char* name, std::string* value) {
  const std::wstring wideName = Utf8ToUtf16(name);
  // Starts one character long, so the first call usually reports the size needed. Example: for
  // "abc" it returns 4, the buffer grows to 4, and the next call returns 3, which is less and ends
  // the loop.
  std::wstring buffer(1, L'\0');
  for (;;) {
    SetLastError(ERROR_SUCCESS);
    const DWORD result = GetEnvironmentVariableW(wideName.c_str(), buffer.data(), DWORD(buffer.size()));
    // The last error is cleared first, because an existing empty variable also returns 0. It falls
    // through with 0 < size and comes back as an empty value and true.
    if (result == 0 && GetLastError() == ERROR_ENVVAR_NOT_FOUND) return false;
    if (result < buffer.size()) {
      buffer.resize(result);
      break;
    }
    // Too small: result is the size needed, terminator included. Loop in case the value grew meanwhile.
    buffer.assign(result, L'\0');
  }
  if (value) *value = Utf16ToUtf8(buffer);
  return true;
}

std::wstring PathToUtf16(const std::string& path) {
  if (path.empty()) return std::wstring();
  UINT codePage = CP_UTF8;
  // MB_ERR_INVALID_CHARS makes invalid UTF-8 return 0, which switches to the ANSI code page; the
  // code page that sized the text also converts it.
  int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), int(path.size()), nullptr, 0);
  if (length <= 0) {
    codePage = CP_ACP;
    length = MultiByteToWideChar(CP_ACP, 0, path.data(), int(path.size()), nullptr, 0);
  }
  std::wstring wide(size_t(length > 0 ? length : 0), L'\0');
  if (length > 0) MultiByteToWideChar(codePage, 0, path.data(), int(path.size()), wide.data(), length);
  return wide;
}

namespace {

using SHGetFolderPathWFunction = HRESULT(WINAPI*)(HWND, int, HANDLE, DWORD, LPWSTR);
constexpr int kMyDocumentsFolderId = 5;  // CSIDL_PERSONAL

// The shell's Documents folder; empty when shell32 or the function is missing or the call fails.
// Looked up by name so that the plugin imports nothing from the shell.
std::string ShellDocumentsFolder() {
  // Loaded and freed within the call. The folder is copied into a std::string, so it outlives the
  // library.
  HMODULE shell32 = LoadLibraryW(L"shell32.dll");
  if (!shell32) return std::string();
  std::string folder;
  FARPROC function = GetProcAddress(shell32, "SHGetFolderPathW");
  if (function) {
    auto getFolderPath = reinterpret_cast<SHGetFolderPathWFunction>(reinterpret_cast<void*>(function));
    wchar_t path[MAX_PATH] = {};
    // Only S_OK is taken; any other result leaves the folder empty.
    if (getFolderPath(nullptr, kMyDocumentsFolderId, nullptr, 0, path) == S_OK) folder = Utf16ToUtf8(path);
  }
  FreeLibrary(shell32);
  return folder;
}

}  // namespace

std::vector<std::string> PerformanceLogFolders() {
  std::vector<std::string> folders;
  const std::string documents = ShellDocumentsFolder();
  if (!documents.empty()) folders.push_back(documents + "\\VyrFX\\");
  // After the shell's Documents come OneDrive, the user profile and the public profile, in that
  // order. Entries are not deduplicated.
  for (const char* variable : {"OneDrive", "USERPROFILE", "PUBLIC"}) {
    std::string value;
    if (GetEnvironmentVariable(variable, &value)) folders.push_back(value + "\\Documents\\VyrFX\\");
  }
  return folders;
}

bool FileExists(const std::string& path) {
  return GetFileAttributesW(PathToUtf16(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool AppendToFile(const std::string& path, const char* bytes, size_t length) {
  // The wide open reaches paths the ANSI code page cannot spell.
  std::FILE* file = _wfopen(PathToUtf16(path).c_str(), L"ab");
  if (!file) return false;
  const bool written = std::fwrite(bytes, 1, length, file) == length;
  return std::fclose(file) == 0 && written;
}

void LocalTimeStamp(char (&text)[20]) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // localtime_s returns nonzero on failure, and the text is then left empty.
  if (localtime_s(&local, &now) != 0 || std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local) == 0) text[0] = '\0';
}

}  // namespace vyr::platform
