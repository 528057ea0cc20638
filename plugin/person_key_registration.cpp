// What a host sees when it loads the person key's binary: its identity, and a factory that
// makes one key per instance.
#include "kit/FFGLPluginInfo.h"
#include "personkey/person_key.h"
#include "plugin/plugin_version.h"

namespace {

const CFFGLPluginInfo kPersonKeyInfo(FFGLCreateInstance<VYR_PersonKey>,
                                     {
                                         "VYPK",            // unique ID
                                         "Vyr Person Key",  // name
                                         2, 1,              // FFGL API 2.1
                                         VYR_VERSION_MAJOR, VYR_VERSION_MINOR,
                                         FF_EFFECT,
                                         // description
                                         "Keys out everything but the people: a person matte from a small "
                                         "segmentation network run on the GPU, as the picture's alpha.",
                                         // about
                                         "Vyr Person Key, with the person-segmentation models of MediaPipe "
                                         "(Apache-2.0). Put it before Vyr Lumiveil to turn a camera into a "
                                         "light body.",
                                     });

}  // namespace
