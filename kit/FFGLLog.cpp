#include "kit/FFGLLog.h"

#include <atomic>
#include <string>

#include "kit/FFGLPluginInfo.h"

namespace ffgl {

namespace {
std::atomic<LogCallbackFunction> logCallback{nullptr};

std::string PluginName() {
  const CFFGLPluginInfo* info = CFFGLPluginInfo::Registered();
  if (!info) return "FFGL plugin";
  const char(&name)[16] = info->GetPluginInfo()->PluginName;
  size_t length = 0;
  while (length < sizeof name && name[length]) ++length;  // not NUL-terminated at 16
  return std::string(name, length);
}
}  // namespace

void StoreLogCallback(LogCallbackFunction callback) { logCallback.store(callback); }

LogCallbackFunction StoredLogCallback() { return logCallback.load(); }

void LogToHost(const char* message) {
  const LogCallbackFunction callback = logCallback.load();
  if (!callback) return;
  const std::string line = PluginName() + ": " + message;
  callback(line.c_str());
}

}  // namespace ffgl
