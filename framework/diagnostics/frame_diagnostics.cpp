#include "framework/diagnostics/frame_diagnostics.h"

#include "kit/FFGLPluginInfo.h"

namespace vyr::diagnostics {

namespace {

// The name field of the plugin's FFGL information, which lives as long as the module.
const char* PluginName() {
  const CFFGLPluginInfo* info = CFFGLPluginInfo::Registered();
  return info ? info->GetPluginInfo()->PluginName : "";
}

}  // namespace

FrameDiagnostics::FrameDiagnostics()
    : log_(SystemLogEnvironment(), ProcessLogSwitchBoard(), queries_, PluginName()), timer_(ProcessPassTimer()) {}

}  // namespace vyr::diagnostics
