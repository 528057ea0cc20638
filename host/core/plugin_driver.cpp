/*
 * Wraps a loaded FFGL plugin's single entry point: every request passes through Call as a code
 * plus an FFMixed argument. The helpers pack numbers, floats or struct pointers into that argument
 * and read back a status, a number or a pointer. Load must succeed before any other call, because
 * it sets plugMain_. Plugin log messages reach one process-wide sink under a shared mutex.
 * GetParameterTable builds each parameter's description by chaining the name, type, default,
 * range, option-element, display-name and group queries.
 */
#include "host/core/plugin_driver.h"

#include <mutex>

#include "host/core/mixed_values.h"

namespace vyr::host {

namespace {

// Function-local statics give one mutex and one sink, shared by every driver and built on first
// use.
std::mutex& LogSinkMutex() {
  static std::mutex mutex;
  return mutex;
}

std::function<void(const std::string&)>& LogSink() {
  static std::function<void(const std::string&)> sink;
  return sink;
}

// Installed as the plugin's log callback. It holds the lock while the sink runs, so SetLogSink
// waits for a message in progress; messages are dropped while no sink is set.
void FFGL_CALL ForwardPluginLog(const char* message) {
  std::lock_guard<std::mutex> lock(LogSinkMutex());
  if (LogSink() && message) LogSink()(message);
}

// Copies a fixed-width field that is NUL-terminated only when shorter than the field.
std::string FixedText(const char* field, size_t width) {
  // Stops at the first NUL or at width, so a field filled to its full width needs no terminator.
  size_t length = 0;
  while (length < width && field[length] != '\0') ++length;
  return std::string(field, length);
}

}  // namespace

bool IsFailedPointer(const void* pointer) {
  // Pointer-returning calls signal failure with either null or FF_FAIL's bit pattern, so both
  // count as failed.
  return pointer == nullptr || reinterpret_cast<uintptr_t>(pointer) == uintptr_t{FF_FAIL};
}

bool PluginDriver::Load(const std::string& path, std::string* error) {
  // Cleared first, so a failed load leaves no entry point from a library loaded earlier.
  plugMain_ = nullptr;
  if (!library_.Load(path, error)) return false;
  plugMain_ = library_.plugMain();
  // The log callback is installed only when the library exports the setter.
  if (library_.setLogCallback()) library_.setLogCallback()(&ForwardPluginLog);
  return true;
}

void PluginDriver::SetLogSink(std::function<void(const std::string&)> sink) {
  std::lock_guard<std::mutex> lock(LogSinkMutex());
  LogSink() = std::move(sink);
}

FFMixed PluginDriver::Call(uint32_t code, FFMixed input, FFInstanceID instance) const {
  return plugMain_(code, input, instance);
}

uint32_t PluginDriver::CallNumber(uint32_t code, uint32_t input, FFInstanceID instance) const {
  // Passes the input packed as a number and reads UIntValue, for codes whose answer is a 32-bit
  // status or value.
  return Call(code, NumberArgument(input), instance).UIntValue;
}

void* PluginDriver::CallPointer(uint32_t code, FFMixed input, FFInstanceID instance) const {
  void* result = Call(code, input, instance).PointerValue;
  return IsFailedPointer(result) ? nullptr : result;
}

bool PluginDriver::GetInfo(PluginIdentity* identity) const {
  // The info struct is the plugin's; its fields are copied out at once.
  auto* info = static_cast<const PluginInfoStruct*>(CallPointer(FF_GET_INFO, NumberArgument(0)));
  if (!info) return false;
  identity->apiMajor = info->APIMajorVersion;
  identity->apiMinor = info->APIMinorVersion;
  // Fixed-width fields, so FixedText guards against a missing NUL.
  identity->uniqueId = FixedText(info->PluginUniqueID, sizeof info->PluginUniqueID);
  identity->name = FixedText(info->PluginName, sizeof info->PluginName);
  identity->type = info->PluginType;
  return true;
}

bool PluginDriver::Initialise() const { return CallNumber(FF_INITIALISE_V2, 0) == FF_SUCCESS; }

bool PluginDriver::Deinitialise() const { return CallNumber(FF_DEINITIALISE, 0) == FF_SUCCESS; }

uint32_t PluginDriver::Capability(uint32_t capability) const {
  return CallNumber(FF_GET_PLUGIN_CAPS, capability);
}

bool PluginDriver::GetExtendedInfo(PluginExtendedInfo* info) const {
  auto* extended = static_cast<const PluginExtendedInfoStruct*>(CallPointer(FF_GET_EXTENDED_INFO, NumberArgument(0)));
  if (!extended) return false;
  info->versionMajor = extended->PluginMajorVersion;
  info->versionMinor = extended->PluginMinorVersion;
  info->description = extended->Description ? extended->Description : "";
  info->about = extended->About ? extended->About : "";
  return true;
}

uint32_t PluginDriver::ParameterCount() const { return CallNumber(FF_GET_NUM_PARAMETERS, 0); }

bool PluginDriver::GetParameterInfo(uint32_t index, ParameterInfo* info, FFInstanceID instance) const {
  auto* name = static_cast<const char*>(CallPointer(FF_GET_PARAMETER_NAME, NumberArgument(index)));
  if (!name) return false;
  *info = ParameterInfo{};
  info->index = index;
  info->name = name;
  info->type = CallNumber(FF_GET_PARAMETER_TYPE, index);
  // A text parameter's default comes back as a string pointer; any other parameter's default comes
  // back as float bits.
  if (info->IsText()) {
    auto* text = static_cast<const char*>(CallPointer(FF_GET_PARAMETER_DEFAULT, NumberArgument(index)));
    info->defaultText = text ? text : "";
  } else {
    info->defaultValue = FloatFromBits(CallNumber(FF_GET_PARAMETER_DEFAULT, index));
  }
  GetRangeStruct range{};
  range.parameterNumber = index;
  // The range query is sent without an instance; if it fails, min and max keep ParameterInfo's
  // defaults.
  if (Call(FF_GET_RANGE, PointerArgument(&range), nullptr).UIntValue == FF_SUCCESS) {
    info->min = range.range.min;
    info->max = range.range.max;
  }
  if (info->type == FF_TYPE_OPTION) {
    const uint32_t count = CallNumber(FF_GET_NUM_PARAMETER_ELEMENTS, index, instance);
    // A count of FF_FAIL means no element list, so the loop does not run.
    for (uint32_t e = 0; count != FF_FAIL && e < count; ++e) {
      GetParameterElementNameStruct element{index, e};
      auto* elementName = static_cast<const char*>(CallPointer(FF_GET_PARAMETER_ELEMENT_NAME, PointerArgument(&element), instance));
      const uint32_t value = Call(FF_GET_PARAMETER_ELEMENT_VALUE, PointerArgument(&element), instance).UIntValue;
      // A missing element name becomes an empty string; the value's bits are read as a float.
      info->elements.push_back({elementName ? elementName : "", FloatFromBits(value)});
    }
  }
  info->displayName = ParameterDisplayName(index, instance);
  info->group = ParameterGroup(index);
  return true;
}

bool PluginDriver::GetParameterTable(std::vector<ParameterInfo>* table, std::string* error,
                                     FFInstanceID instance) const {
  table->clear();
  const uint32_t count = ParameterCount();
  // FF_FAIL is the plugin's refusal, not a count of parameters.
  if (count == FF_FAIL) {
    *error = "the plugin does not give its parameter count";
    return false;
  }
  for (uint32_t i = 0; i < count; ++i) {
    ParameterInfo info;
    if (!GetParameterInfo(i, &info, instance)) {
      *error = "the plugin gives no name for parameter " + std::to_string(i);
      return false;
    }
    table->push_back(std::move(info));
  }
  return true;
}

std::string PluginDriver::ParameterString(uint32_t code, uint32_t index, FFInstanceID instance) const {
  // The plugin writes no terminating NUL: zero-fill and offer one byte less than the buffer.
  char buffer[256] = {};
  GetStringStruct request{};
  request.parameterNumber = index;
  request.stringBuffer.address = buffer;
  // A 256-byte buffer offers 255 bytes, so even a full write leaves the last zero as the
  // terminator.
  request.stringBuffer.maxToWrite = sizeof buffer - 1;
  // On failure the result is an empty string, the same as an empty name.
  if (Call(code, PointerArgument(&request), instance).UIntValue != FF_SUCCESS) return "";
  return buffer;
}

std::string PluginDriver::ParameterDisplayName(uint32_t index, FFInstanceID instance) const {
  return ParameterString(FF_GET_PARAM_DISPLAY_NAME, index, instance);
}

std::string PluginDriver::ParameterGroup(uint32_t index) const {
  return ParameterString(FF_GET_PARAM_GROUP, index, nullptr);
}

std::string PluginDriver::ParameterDisplayText(uint32_t index, FFInstanceID instance) const {
  auto* text = static_cast<const char*>(CallPointer(FF_GET_PARAMETER_DISPLAY, NumberArgument(index), instance));
  // The kit's buffer holds 16 characters and is terminated only when the text is shorter.
  return text ? FixedText(text, 16) : "";
}

FFInstanceID PluginDriver::Instantiate(const FFGLViewportStruct& viewport) const {
  // Returns the instance handle, or null when the plugin gives null or FF_FAIL's pattern.
  return CallPointer(FF_INSTANTIATE_GL, PointerArgument(&viewport));
}

bool PluginDriver::Deinstantiate(FFInstanceID instance) const {
  return CallNumber(FF_DEINSTANTIATE_GL, 0, instance) == FF_SUCCESS;
}

bool PluginDriver::SetParameter(FFInstanceID instance, uint32_t index, float value) const {
  SetParameterStruct set{};
  set.ParameterNumber = index;
  // The float travels inside the FFMixed union, not as a pointer.
  set.NewParameterValue = FloatArgument(value);
  return Call(FF_SET_PARAMETER, PointerArgument(&set), instance).UIntValue == FF_SUCCESS;
}

bool PluginDriver::SetParameterText(FFInstanceID instance, uint32_t index, const char* text) const {
  SetParameterStruct set{};
  set.ParameterNumber = index;
  set.NewParameterValue = PointerArgument(text);
  return Call(FF_SET_PARAMETER, PointerArgument(&set), instance).UIntValue == FF_SUCCESS;
}

bool PluginDriver::GetParameter(FFInstanceID instance, uint32_t index, float* value) const {
  const uint32_t bits = CallNumber(FF_GET_PARAMETER, index, instance);
  if (bits == FF_FAIL) return false;  // also a NaN pattern; a plugin never stores that one
  *value = FloatFromBits(bits);
  return true;
}

bool PluginDriver::SetTime(FFInstanceID instance, double seconds) const {
  // Passes the address of a local double, which is valid only for the duration of the call.
  return Call(FF_SET_TIME, PointerArgument(&seconds), instance).UIntValue == FF_SUCCESS;
}

bool PluginDriver::SetBeatInfo(FFInstanceID instance, float bpm, float barPhase) const {
  SetBeatinfoStruct beat{bpm, barPhase};
  return Call(FF_SET_BEATINFO, PointerArgument(&beat), instance).UIntValue == FF_SUCCESS;
}

bool PluginDriver::Resize(FFInstanceID instance, const FFGLViewportStruct& viewport) const {
  return Call(FF_RESIZE, PointerArgument(&viewport), instance).UIntValue == FF_SUCCESS;
}

bool PluginDriver::ProcessFrame(FFInstanceID instance, const std::vector<FFGLTextureStruct*>& inputs,
                                uint32_t hostFbo) const {
  ProcessOpenGLStruct process{};
  process.numInputTextures = static_cast<uint32_t>(inputs.size());
  // The plugin reads the vector's pointer array directly; the struct's field takes a non-const
  // pointer, hence the cast.
  process.inputTextures = const_cast<FFGLTextureStruct**>(inputs.data());
  process.HostFBO = hostFbo;
  return Call(FF_PROCESS_OPENGL, PointerArgument(&process), instance).UIntValue == FF_SUCCESS;
}

}  // namespace vyr::host
