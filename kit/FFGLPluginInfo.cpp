/*
 * Builds the host's info structures once from a plugin identity and keeps a file-level pointer to
 * the last registration constructed, which the dispatcher and the log prefix read. Destruction
 * clears that pointer only while it still names this object, so a later registration survives an
 * earlier one's teardown.
 */
#include "kit/FFGLPluginInfo.h"

#include <algorithm>
#include <cstring>

namespace {

// Zero-initialised before any static constructor runs, so registration order is safe.
const CFFGLPluginInfo* registeredInfo = nullptr;

// Fixed-width host fields: copied up to the first NUL, the rest zero-filled.
template <size_t N>
void CopyFixedWidth(char (&field)[N], const char* text) {
  // Zero-filled first, so a shorter text ends in NUL; a text of N or more characters, such as a
  // 16-character name, fills the field with no terminator.
  std::memset(field, 0, N);
  if (text) std::memcpy(field, text, std::min(std::strlen(text), N));
}

}  // namespace

CFFGLPluginInfo::CFFGLPluginInfo(FFGLFactoryFunction factory, const FFGLPluginIdentity& identity)
    : factory_(factory),
      description_(identity.description ? identity.description : ""),
      about_(identity.about ? identity.about : "") {
  info_.APIMajorVersion = identity.apiMajor;
  info_.APIMinorVersion = identity.apiMinor;
  CopyFixedWidth(info_.PluginUniqueID, identity.uniqueId);
  CopyFixedWidth(info_.PluginName, identity.name);
  info_.PluginType = identity.type;

  extendedInfo_.PluginMajorVersion = identity.versionMajor;
  extendedInfo_.PluginMinorVersion = identity.versionMinor;
  // These point into members that are never changed afterwards, so they stay valid as long as this
  // object lives.
  extendedInfo_.Description = description_.c_str();
  extendedInfo_.About = about_.c_str();
  extendedInfo_.FreeFrameExtendedDataSize = 0;
  extendedInfo_.FreeFrameExtendedDataBlock = nullptr;

  registeredInfo = this;
}

CFFGLPluginInfo::~CFFGLPluginInfo() {
  if (registeredInfo == this) registeredInfo = nullptr;
}

CFFGLPlugin* CFFGLPluginInfo::CreateInstance() const {
  CFFGLPlugin* instance = nullptr;
  // A missing factory and a failing one both give null, whatever the factory wrote.
  if (!factory_ || factory_(&instance) != FF_SUCCESS) return nullptr;
  return instance;
}

const CFFGLPluginInfo* CFFGLPluginInfo::Registered() { return registeredInfo; }

std::string CFFGLPluginInfo::RegisteredName(const char* fallback) {
  if (!registeredInfo) return fallback;
  const char(&name)[16] = registeredInfo->info_.PluginName;
  size_t length = 0;
  while (length < sizeof name && name[length]) ++length;
  return std::string(name, length);
}
