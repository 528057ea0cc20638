#pragma once
// One host frame of one instance, as render, sheet, bench and the soak all drive it: the
// time and beat sent, the host's output cleared and bound, the frame processed, every call
// checked against the host contract, and the output read back and checked when wanted.
#include <vector>

#include "host/cli/violation_log.h"
#include "host/core/contract_checker.h"
#include "host/core/frame_host.h"
#include "host/core/plugin_driver.h"

namespace vyr::host::cli {

struct HostFrame {
  FFInstanceID instance = nullptr;
  const FrameHost* frame = nullptr;
  std::vector<FFGLTextureStruct*> inputs;
  bool sendTime = true;  // false for plugins that do not take the host time
  double sentTime = 0.0;  // in the host's unit
  float bpm = 120.0f;
  float barPhase = 0.0f;
};

// The host's output cleared and bound, the time and beat sent, each call checked.
// Violations go to `log` under `frame`; `calls` (when given) counts the checked calls.
void PrepareHostFrame(const PluginDriver& driver, ContractChecker* checker, ViolationLog* log, int frame,
                      const HostFrame& call, long* calls = nullptr);

// PrepareHostFrame, then the frame processed and checked. Reads the output into *output
// and checks it when output is given. True when the plugin drew the frame.
bool DriveHostFrame(const PluginDriver& driver, ContractChecker* checker, ViolationLog* log, int frame,
                    const HostFrame& call, std::vector<float>* output, long* calls = nullptr);

}  // namespace vyr::host::cli
