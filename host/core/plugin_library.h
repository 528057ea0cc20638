#pragma once
// A loaded plugin binary and its two entry points. The operating-system part lives in
// plugin_library_<os>.cpp (dlopen here; LoadLibrary on Windows).
#include <string>

#include "kit/FFGL.h"

namespace vyr::host {

class PluginLibrary {
 public:
  PluginLibrary() = default;
  ~PluginLibrary();  // unloads
  PluginLibrary(const PluginLibrary&) = delete;
  PluginLibrary& operator=(const PluginLibrary&) = delete;

  // Loads the binary and resolves plugMain (required) and SetLogCallback (optional).
  // Errors: "<path> does not load: <system reason>", "<path> has no plugMain".
  bool Load(const std::string& path, std::string* error);
  void Unload();

  bool IsLoaded() const { return plugMain_ != nullptr; }
  PlugMainFunction plugMain() const { return plugMain_; }
  SetLogCallbackFunction setLogCallback() const { return setLogCallback_; }  // may be null

 private:
  void* handle_ = nullptr;
  PlugMainFunction plugMain_ = nullptr;
  SetLogCallbackFunction setLogCallback_ = nullptr;
};

}  // namespace vyr::host
