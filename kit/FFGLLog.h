#pragma once
// The host's log callback (SetLogCallback). The kit keeps it; the plugin logs nothing
// through it.
#include "kit/FFGL.h"

namespace ffgl {

void StoreLogCallback(LogCallbackFunction callback);
LogCallbackFunction StoredLogCallback();

}  // namespace ffgl
