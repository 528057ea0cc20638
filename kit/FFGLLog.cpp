#include "kit/FFGLLog.h"

#include <atomic>

namespace ffgl {

namespace {
std::atomic<LogCallbackFunction> logCallback{nullptr};
}

void StoreLogCallback(LogCallbackFunction callback) { logCallback.store(callback); }

LogCallbackFunction StoredLogCallback() { return logCallback.load(); }

}  // namespace ffgl
