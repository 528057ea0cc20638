/*
 * The plugin name is initialised before the log, which keeps a pointer to its text; the timer is
 * the process-wide one.
 */
#include "framework/diagnostics/frame_diagnostics.h"

#include "kit/FFGLPluginInfo.h"

namespace vyr::diagnostics {

FrameDiagnostics::FrameDiagnostics()
    : pluginName_(CFFGLPluginInfo::RegisteredName("")),
      log_(SystemLogEnvironment(), ProcessLogSwitchBoard(), queries_, pluginName_.c_str()), timer_(ProcessPassTimer()) {}

}  // namespace vyr::diagnostics
