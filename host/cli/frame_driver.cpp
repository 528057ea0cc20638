#include "host/cli/frame_driver.h"

#include "host/core/output_check.h"

namespace vyr::host::cli {

bool DriveHostFrame(const PluginDriver& driver, ContractChecker* checker, ViolationLog* log, int frame,
                    const HostFrame& call, std::vector<float>* output, long* calls) {
  const auto checked = [&](const char* name, const std::function<void()>& body) {
    if (calls) ++*calls;
    log->Add(frame, checker->Run(name, body));
  };
  call.frame->ClearOutput();
  call.frame->BindOutput();
  if (call.sendTime) checked("SetTime", [&] { driver.SetTime(call.instance, call.sentTime); });
  checked("SetBeatInfo", [&] { driver.SetBeatInfo(call.instance, call.bpm, call.barPhase); });
  bool drawn = false;
  checked("ProcessFrame", [&] { drawn = driver.ProcessFrame(call.instance, call.inputs, call.frame->OutputFramebuffer()); });
  if (!output) return drawn;
  call.frame->ReadOutput(output);
  std::vector<std::string> faults = CheckPluginOutput(*output, call.frame->size().outputWidth, call.frame->size().outputHeight);
  for (std::string& line : faults) line = "output: " + line;
  log->Add(frame, faults);
  return drawn;
}

}  // namespace vyr::host::cli
