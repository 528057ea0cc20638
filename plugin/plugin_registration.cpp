// What a host sees when it loads the binary: the plugin's identity, and a factory that
// makes one light-body look per instance.
#include "kit/FFGLPluginInfo.h"
#include "looks/orve_lumiveil.h"

namespace {

const CFFGLPluginInfo kLumiveilInfo(FFGLCreateInstance<ORVE_Lumiveil>,
                                    {
                                        "QK7R",          // unique ID
                                        "Vyr Lumiveil",  // name
                                        2, 1,            // FFGL API 2.1
                                        1, 0,            // plugin version 1.0
                                        FF_EFFECT,
                                        "",  // description
                                        "",  // about
                                    });

}  // namespace
