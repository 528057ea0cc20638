// The binary's only two exports. Compiled into each plugin binary itself (not into the kit
// library), so that hiding every library symbol at link time leaves exactly these visible.
#include "kit/FFGL.h"
#include "kit/FFGLDispatcher.h"
#include "kit/FFGLLog.h"
#include "kit/FFGLMixed.h"

FFGL_EXPORT FFMixed FFGL_CALL plugMain(uint32_t functionCode, FFMixed inputValue, FFInstanceID instanceID) {
  try {
    return ffgl::ProcessDispatcher().Call(functionCode, inputValue, instanceID);
  } catch (...) {
    // Out of memory, or any other throw below: the host gets the failure code, never an
    // unwind through its own frames.
    return ffgl::MixedNumber(FF_FAIL);
  }
}

FFGL_EXPORT void FFGL_CALL SetLogCallback(LogCallbackFunction callback) { ffgl::StoreLogCallback(callback); }
