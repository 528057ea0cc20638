#include "tests/windows/posix_environment.h"

#include <windows.h>
// windows.h maps this name to its A/W variants, which would hide the platform layer's.
#undef GetEnvironmentVariable

#include <cerrno>
#include <cstring>

#include "platform/platform.h"

namespace {

bool IsValidName(const char* name) { return name && *name && !std::strchr(name, '='); }

}  // namespace

int setenv(const char* name, const char* value, int overwrite) {
  if (!IsValidName(name) || !value) {
    errno = EINVAL;
    return -1;
  }
  if (!overwrite && vyr::platform::GetEnvironmentVariable(name)) return 0;
  const std::wstring wideName = vyr::platform::Utf8ToUtf16(name);
  const std::wstring wideValue = vyr::platform::Utf8ToUtf16(value);
  if (!SetEnvironmentVariableW(wideName.c_str(), wideValue.c_str())) {
    errno = ENOMEM;
    return -1;
  }
  return 0;
}

int unsetenv(const char* name) {
  if (!IsValidName(name)) {
    errno = EINVAL;
    return -1;
  }
  // Removing a variable that is not there is no error.
  SetEnvironmentVariableW(vyr::platform::Utf8ToUtf16(name).c_str(), nullptr);
  return 0;
}
