/*
 * Holds the host's log callback in an atomic slot, so any thread may replace or read it, and
 * prefixes each message with the registered plugin's name.
 */
#include "kit/FFGLLog.h"

#include <atomic>
#include <string>

#include "kit/FFGLPluginInfo.h"

namespace ffgl {

namespace {
std::atomic<LogCallbackFunction> logCallback{nullptr};
}  // namespace

void StoreLogCallback(LogCallbackFunction callback) { logCallback.store(callback); }

LogCallbackFunction StoredLogCallback() { return logCallback.load(); }

void LogToHost(const char* message) {
  // One load, so the null check and the call see the same callback.
  const LogCallbackFunction callback = logCallback.load();
  if (!callback) return;
  const std::string line = CFFGLPluginInfo::RegisteredName("FFGL plugin") + ": " + message;
  callback(line.c_str());
}

}  // namespace ffgl
