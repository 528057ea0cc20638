#pragma once
// Typed calls of an FFGL 2 plugin's plugMain, made as a host makes them. Numeric answers
// are read from the low 32 bits only; a pointer answer of NULL or 0xFFFFFFFF is a failure.
// Calls marked "GL" need the host's GL context current (and the GL state of ffgl-abi §5.5;
// ContractChecker runs them with every rule checked).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/core/plugin_library.h"
#include "kit/FFGL.h"

namespace vyr::host {

struct PluginIdentity {
  uint32_t apiMajor = 0;
  uint32_t apiMinor = 0;
  std::string uniqueId;  // up to 4 characters
  std::string name;      // up to 16 characters
  uint32_t type = 0;     // FF_EFFECT, FF_SOURCE or FF_MIXER
};

struct PluginExtendedInfo {
  uint32_t versionMajor = 0;
  uint32_t versionMinor = 0;
  std::string description;  // empty when the plugin gives none
  std::string about;
};

struct OptionElement {
  std::string name;
  float value = 0.0f;  // what the host sends to pick this entry
};

struct ParameterInfo {
  uint32_t index = 0;
  std::string name;         // the identity a host saves
  std::string displayName;  // empty when the plugin gives none (a host then shows the name)
  std::string group;        // heading the host lists it under; empty when the plugin gives none
  uint32_t type = 0;        // FF_TYPE_...
  float defaultValue = 0.0f;
  std::string defaultText;  // TEXT and FILE parameters only
  float min = 0.0f;         // range in the units the host sends (code 41)
  float max = 1.0f;
  std::vector<OptionElement> elements;  // OPTION parameters only

  bool IsText() const { return type == FF_TYPE_TEXT || type == FF_TYPE_FILE; }
};

class PluginDriver {
 public:
  // Loads the binary (PluginLibrary's errors) and hands SetLogCallback, when exported,
  // a callback that forwards to the log sink below.
  bool Load(const std::string& path, std::string* error);
  // Drives an entry point that is already in the process (tests of an in-process plugMain).
  void Attach(PlugMainFunction plugMain) { plugMain_ = plugMain; }
  bool IsLoaded() const { return plugMain_ != nullptr; }
  bool HasLogCallbackExport() const { return library_.setLogCallback() != nullptr; }

  // Where plugin log lines go (process-wide, since the callback carries no context).
  // Default: dropped.
  static void SetLogSink(std::function<void(const std::string&)> sink);

  // Raw access, for codes without a typed call.
  FFMixed Call(uint32_t code, FFMixed input, FFInstanceID instance) const;
  uint32_t CallNumber(uint32_t code, uint32_t input, FFInstanceID instance = nullptr) const;
  void* CallPointer(uint32_t code, FFMixed input, FFInstanceID instance = nullptr) const;

  // Global calls (no GL context needed).
  bool GetInfo(PluginIdentity* identity) const;         // 0
  bool Initialise() const;                              // 34
  bool Deinitialise() const;                            // 2
  uint32_t Capability(uint32_t capability) const;       // 10; unknown -> 0
  bool GetExtendedInfo(PluginExtendedInfo* info) const;  // 13
  // Count (4); FF_FAIL is returned as is.
  uint32_t ParameterCount() const;
  // Name 5, type 15, default 6, range 41, option entries 31/35/36, group 50, display name 51 (asked
  // with `instance`, which may be null: then the plugin answers from its prototype).
  bool GetParameterInfo(uint32_t index, ParameterInfo* info, FFInstanceID instance = nullptr) const;
  // The whole table; fails with a reason when the count or a name cannot be read.
  bool GetParameterTable(std::vector<ParameterInfo>* table, std::string* error,
                         FFInstanceID instance = nullptr) const;
  // 51 with a zero-filled buffer; empty when the plugin fails or gives none.
  std::string ParameterDisplayName(uint32_t index, FFInstanceID instance) const;
  // 50, a global query, read the same way; empty when the plugin fails or gives none.
  std::string ParameterGroup(uint32_t index) const;
  // 7: the plugin's text for the current value; empty on failure.
  std::string ParameterDisplayText(uint32_t index, FFInstanceID instance) const;

  // Per-instance calls.
  FFInstanceID Instantiate(const FFGLViewportStruct& viewport) const;  // GL, 18; null on failure
  bool Deinstantiate(FFInstanceID instance) const;                     // GL, 19
  bool SetParameter(FFInstanceID instance, uint32_t index, float value) const;  // 8
  bool SetParameterText(FFInstanceID instance, uint32_t index, const char* text) const;  // 8, TEXT/FILE
  bool GetParameter(FFInstanceID instance, uint32_t index, float* value) const;  // 9
  bool SetTime(FFInstanceID instance, double seconds) const;                      // 20
  bool SetBeatInfo(FFInstanceID instance, float bpm, float barPhase) const;       // 38
  bool Resize(FFInstanceID instance, const FFGLViewportStruct& viewport) const;   // 23
  // GL, 17: `inputs` may hold null entries; hostFbo is the framebuffer the host has bound.
  bool ProcessFrame(FFInstanceID instance, const std::vector<FFGLTextureStruct*>& inputs,
                    uint32_t hostFbo) const;

 private:
  // A GetStringStruct query (50, 51) into a zero-filled buffer; empty on failure.
  std::string ParameterString(uint32_t code, uint32_t index, FFInstanceID instance) const;

  PluginLibrary library_;
  PlugMainFunction plugMain_ = nullptr;
};

// True when a pointer answer means failure (NULL or FF_FAIL widened to 64 bits).
bool IsFailedPointer(const void* pointer);

}  // namespace vyr::host
