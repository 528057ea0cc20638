// What a host sees when it loads the binary: the plugin's identity, and a factory that
// makes one light-body look per instance.
#include "kit/FFGLPluginInfo.h"
#include "looks/orve_lumiveil.h"
#include "plugin/plugin_version.h"

namespace {

const CFFGLPluginInfo kLumiveilInfo(FFGLCreateInstance<ORVE_Lumiveil>,
                                    {
                                        "QK7R",          // unique ID
                                        "Vyr Lumiveil",  // name
                                        2, 1,            // FFGL API 2.1
                                        VYR_VERSION_MAJOR, VYR_VERSION_MINOR,
                                        FF_EFFECT,
                                        "",  // description
                                        "",  // about
                                    });

}  // namespace
