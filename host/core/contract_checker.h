#pragma once
// Runs the GL calls of a plugin (instantiate, process, de-instantiate) the way a careful
// host does: it checks the state the host hands over, runs the call, then checks the
// state contract, the host framebuffer and viewport, and GL errors. Needs a current context.
#include <functional>
#include <string>
#include <vector>

#include "host/core/gl_errors.h"

namespace vyr::host {

class ContractChecker {
 public:
  // Installs GL debug output when the context offers it. Call once, context current.
  void Attach();
  // Removes the debug callback; call before the context or this object goes away.
  void Detach();
  bool HasDebugOutput() const { return debugMessages_.IsInstalled(); }

  // Runs `call` and returns its violations, each prefixed with "<callName>: ". A broken
  // rule found before the call is the host's own fault and says so ("host before ...").
  // State a call broke is put back afterwards (contract values, host framebuffer, viewport).
  std::vector<std::string> Run(const std::string& callName, const std::function<void()>& call);

  // GL errors since the last Run or TakeErrors, for calls the host makes under state the
  // contract forbids and checks by other means: the debug messages, or glGetError's codes
  // when the context gave none.
  std::vector<std::string> TakeErrors();

  // Every violation reported by Run since Attach.
  size_t ViolationCount() const { return violationCount_; }

 private:
  GLDebugMessages debugMessages_;
  size_t violationCount_ = 0;
};

}  // namespace vyr::host
