#include <dlfcn.h>

#include "host/core/plugin_library.h"

namespace vyr::host {

PluginLibrary::~PluginLibrary() { Unload(); }

bool PluginLibrary::Load(const std::string& path, std::string* error) {
  Unload();
  // A bare name would make dlopen search the library path instead of the file the user named.
  const std::string openPath = path.find('/') == std::string::npos ? "./" + path : path;
  handle_ = dlopen(openPath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    const char* reason = dlerror();
    *error = path + " does not load: " + (reason ? reason : "unknown reason");
    return false;
  }
  plugMain_ = reinterpret_cast<PlugMainFunction>(dlsym(handle_, "plugMain"));
  if (!plugMain_) {
    *error = path + " has no plugMain";
    Unload();
    return false;
  }
  setLogCallback_ = reinterpret_cast<SetLogCallbackFunction>(dlsym(handle_, "SetLogCallback"));
  return true;
}

void PluginLibrary::Unload() {
  if (handle_) dlclose(handle_);
  handle_ = nullptr;
  plugMain_ = nullptr;
  setLogCallback_ = nullptr;
}

}  // namespace vyr::host
