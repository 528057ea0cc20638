#pragma once
// GL errors seen by the host: glGetError draining, and the debug-output messages where the
// context offers them (KHR_debug is core only from 4.3; on 4.1 it is an extension).
#include <string>
#include <vector>

namespace vyr::host {

// "GL_INVALID_ENUM", ... or "GL error 0x...." for codes without a name.
std::string GLErrorName(unsigned error);

// Drains glGetError; the names of the pending errors, oldest first.
std::vector<std::string> DrainGLErrors();

// Collects error messages of the debug output while installed. One per context; the
// context holds a pointer to it, so Uninstall (context current) before it goes away.
class GLDebugMessages {
 public:
  GLDebugMessages() = default;
  GLDebugMessages(const GLDebugMessages&) = delete;
  GLDebugMessages& operator=(const GLDebugMessages&) = delete;

  // Installs the callback when the current context has KHR_debug; false when it has not
  // (then only glGetError is available).
  bool Install();
  void Uninstall();
  bool IsInstalled() const { return installed_; }

  // Error messages since the last call.
  std::vector<std::string> Take();

  void Receive(const std::string& message) { messages_.push_back(message); }

 private:
  bool installed_ = false;
  std::vector<std::string> messages_;
};

}  // namespace vyr::host
