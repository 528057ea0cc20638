#pragma once
// The host's log callback (SetLogCallback). The kit keeps it and sends it the few lines a
// support person needs, each prefixed with the plugin's name.
#include "kit/FFGL.h"

namespace ffgl {

void StoreLogCallback(LogCallbackFunction callback);
LogCallbackFunction StoredLogCallback();

// "<plugin name>: <message>" to the host's log callback; nothing when the host gave none.
void LogToHost(const char* message);

}  // namespace ffgl
