#pragma once
// The plugin's identity and factory, registered when the binary is loaded: a plugin defines
// one static CFFGLPluginInfo, and the dispatcher answers GET_INFO / GET_EXTENDED_INFO from it
// and creates instances through its factory. One registration per binary (the last one
// constructed wins).
#include <string>

#include "kit/FFGL.h"

class CFFGLPlugin;

// Constructs one instance into *instance; FF_SUCCESS or FF_FAIL. No GL work.
using FFGLFactoryFunction = FFUInt32 (*)(CFFGLPlugin** instance);

struct FFGLPluginIdentity {
  const char* uniqueId;  // 4 characters
  const char* name;      // at most 16 characters
  unsigned apiMajor;
  unsigned apiMinor;
  unsigned versionMajor;
  unsigned versionMinor;
  unsigned type;            // FF_EFFECT, FF_SOURCE or FF_MIXER
  const char* description;  // may be empty
  const char* about;        // may be empty
};

class CFFGLPluginInfo {
 public:
  CFFGLPluginInfo(FFGLFactoryFunction factory, const FFGLPluginIdentity& identity);
  ~CFFGLPluginInfo();
  CFFGLPluginInfo(const CFFGLPluginInfo&) = delete;
  CFFGLPluginInfo& operator=(const CFFGLPluginInfo&) = delete;

  const PluginInfoStruct* GetPluginInfo() const { return &info_; }
  const PluginExtendedInfoStruct* GetPluginExtendedInfo() const { return &extendedInfo_; }
  // A new instance, or null when the factory fails.
  CFFGLPlugin* CreateInstance() const;

  // The registration of this binary; null before any.
  static const CFFGLPluginInfo* Registered();
  // The registered plugin's name (its fixed field holds no terminator at 16 characters);
  // `fallback` before any registration.
  static std::string RegisteredName(const char* fallback);

 private:
  FFGLFactoryFunction factory_;
  std::string description_;
  std::string about_;
  PluginInfoStruct info_{};
  PluginExtendedInfoStruct extendedInfo_{};
};

// The usual factory: `new T`.
template <typename T>
FFUInt32 FFGLCreateInstance(CFFGLPlugin** instance) {
  *instance = new T();
  return FF_SUCCESS;
}
