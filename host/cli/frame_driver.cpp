/*
 * Runs one host frame for an instance. Each plugin call is wrapped by Checked, which counts it and
 * logs its violations under the frame. The output is cleared and bound before the time and beat
 * are sent. ProcessFrame then draws into it, and the result is read back and checked only when the
 * caller asks for it.
 */
#include "host/cli/frame_driver.h"

#include <functional>

#include "host/core/output_check.h"

namespace vyr::host::cli {

namespace {

// calls may be null; the checker's findings for the call go to the log whether or not the call is
// counted.
void Checked(ContractChecker* checker, ViolationLog* log, int frame, long* calls, const char* name,
             const std::function<void()>& body) {
  if (calls) ++*calls;
  log->Add(frame, checker->Run(name, body));
}

}  // namespace

void PrepareHostFrame(const PluginDriver& driver, ContractChecker* checker, ViolationLog* log, int frame,
                      const HostFrame& call, long* calls) {
  call.frame->ClearOutput();
  call.frame->BindOutput();
  if (call.sendTime) {
    Checked(checker, log, frame, calls, "SetTime", [&] { driver.SetTime(call.instance, call.sentTime); });
  }
  Checked(checker, log, frame, calls, "SetBeatInfo",
          [&] { driver.SetBeatInfo(call.instance, call.bpm, call.barPhase); });
}

bool DriveHostFrame(const PluginDriver& driver, ContractChecker* checker, ViolationLog* log, int frame,
                    const HostFrame& call, std::vector<float>* output, long* calls) {
  PrepareHostFrame(driver, checker, log, frame, call, calls);
  bool drawn = false;
  Checked(checker, log, frame, calls, "ProcessFrame",
          [&] { drawn = driver.ProcessFrame(call.instance, call.inputs, call.frame->OutputFramebuffer()); });
  if (!output) return drawn;
  call.frame->ReadOutput(output);
  std::vector<std::string> faults = CheckPluginOutput(*output, call.frame->size().outputWidth, call.frame->size().outputHeight);
  // Output faults get a prefix so they can be told apart from call violations in the same log.
  for (std::string& line : faults) line = "output: " + line;
  log->Add(frame, faults);
  return drawn;
}

}  // namespace vyr::host::cli
