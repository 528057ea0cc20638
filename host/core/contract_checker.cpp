#include "host/core/contract_checker.h"

#include <GL/glew.h>

#include "host/core/gl_state_contract.h"

namespace vyr::host {

namespace {

void AppendPrefixed(const std::string& prefix, const std::vector<std::string>& lines, std::vector<std::string>* out) {
  for (const std::string& line : lines) out->push_back(prefix + line);
}

}  // namespace

void ContractChecker::Attach() {
  debugMessages_.Install();
  DrainGLErrors();
  debugMessages_.Take();
}

void ContractChecker::Detach() { debugMessages_.Uninstall(); }

std::vector<std::string> ContractChecker::Run(const std::string& callName, const std::function<void()>& call) {
  std::vector<std::string> violations;
  const HostFramebufferState host = CaptureHostFramebufferState();
  const std::string before = "host before " + callName + ": ";
  AppendPrefixed(before, CheckGLStateContract(host), &violations);
  AppendPrefixed(before, DrainGLErrors(), &violations);
  debugMessages_.Take();

  call();

  const std::string after = callName + ": ";
  const std::vector<std::string> broken = CheckGLStateContract(host);
  AppendPrefixed(after, broken, &violations);
  // Put the state back, so a fault is blamed on the call that made it and not again on
  // the next one.
  if (!broken.empty()) {
    ResetGLStateToContract();
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, host.drawFramebuffer);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, host.readFramebuffer);
    glViewport(host.viewport[0], host.viewport[1], host.viewport[2], host.viewport[3]);
  }
  AppendPrefixed(after + "GL error: ", TakeErrors(), &violations);
  violationCount_ += violations.size();
  return violations;
}

std::vector<std::string> ContractChecker::TakeErrors() {
  // The debug message names the failing GL call; glGetError only its code, so it is shown
  // only when the context gave no message.
  const std::vector<std::string> errors = DrainGLErrors();
  std::vector<std::string> messages = debugMessages_.Take();
  return messages.empty() ? errors : messages;
}

}  // namespace vyr::host
