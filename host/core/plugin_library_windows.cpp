/*
 * Loads a plugin DLL through the wide LoadLibraryW API and resolves its plugMain (required) and
 * SetLogCallback (optional) exports. Load always unloads any earlier module first, so one
 * PluginLibrary holds at most one module. A failed plugMain lookup unloads again, leaving every
 * field null. Load failures carry the system error code and its message text.
 */
#include <windows.h>

#include "host/core/plugin_library.h"
#include "platform/platform.h"

namespace vyr::host {

namespace {

// FormatMessageW allocates the buffer itself, so it is released with LocalFree; the trailing CR,
// LF and spaces of system messages are trimmed. The result is "error <code>", followed by the
// message when the system has one.
std::string SystemErrorText(DWORD code) {
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
      reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  // When FormatMessageW fails, text stays null and length is 0, so message is empty and only the
  // code is reported.
  std::wstring message(text ? text : L"", length);
  LocalFree(text);
  while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' ')) {
    message.pop_back();
  }
  return "error " + std::to_string(code) + (message.empty() ? "" : " " + platform::Utf16ToUtf8(message));
}

template <typename Function>
Function Resolve(void* module, const char* name) {
  // GetProcAddress returns a FARPROC; going through void* reaches the exported function type in
  // one cast.
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name)));
}

}  // namespace

PluginLibrary::~PluginLibrary() { Unload(); }

bool PluginLibrary::Load(const std::string& path, std::string* error) {
  Unload();
  // LoadLibrary wants backslashes, and searches the system folders for a bare name instead
  // of taking the file the user named.
  std::string windowsPath = path;
  for (char& c : windowsPath) {
    if (c == '/') c = '\\';
  }
  // "plug.dll" becomes ".\plug.dll", while "dir/plug.dll" becomes "dir\plug.dll" with no prefix.
  if (windowsPath.find('\\') == std::string::npos) windowsPath = ".\\" + windowsPath;
  handle_ = LoadLibraryW(platform::Utf8ToUtf16(windowsPath).c_str());
  if (!handle_) {
    *error = path + " does not load: " + SystemErrorText(GetLastError());
    return false;
  }
  plugMain_ = Resolve<PlugMainFunction>(handle_, "plugMain");
  if (!plugMain_) {
    *error = path + " has no plugMain";
    Unload();
    return false;
  }
  setLogCallback_ = Resolve<SetLogCallbackFunction>(handle_, "SetLogCallback");
  return true;
}

void PluginLibrary::Unload() {
  if (handle_) FreeLibrary(static_cast<HMODULE>(handle_));
  handle_ = nullptr;
  plugMain_ = nullptr;
  setLogCallback_ = nullptr;
}

}  // namespace vyr::host
