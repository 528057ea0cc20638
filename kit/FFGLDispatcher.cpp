/*
 * Routes each plugMain call to the plugin object it concerns. Call sorts codes into instance
 * calls, which need a live handle, queries answered by an instance or the prototype,
 * prototype-only queries, and global calls. The prototype is built lazily from the registered
 * CFFGLPluginInfo and dropped by DEINITIALISE. Instances are shared pointers in instances_, keyed
 * by their raw pointer, which is also the FFInstanceID handed to the host. Lookups copy the shared
 * pointer under mutex_, so a call in flight keeps its object alive even while another thread
 * deinstantiates it.
 */
#include "kit/FFGLDispatcher.h"

#include <algorithm>
#include <cstring>

#include "kit/FFGLExtensions.h"
#include "kit/FFGLMixed.h"
#include "kit/FFGLPlugin.h"
#include "kit/FFGLPluginInfo.h"

namespace ffgl {

namespace {

// Numeric failure; through MixedNumber it also serves as the failure answer for pointer-returning
// codes.
FFMixed Fail() { return MixedNumber(FF_FAIL); }

// A null pointer answer is turned into FF_FAIL.
FFMixed PointerOrFail(const void* pointer) { return pointer ? MixedPointer(pointer) : Fail(); }

template <typename T>
T* StructArgument(FFMixed input) {
  // A null pointer argument stays null, and each caller checks for it.
  return static_cast<T*>(input.PointerValue);
}

// Copies at most the buffer's capacity and never a terminating NUL (the host zero-fills).
FFMixed CopyToHostBuffer(const std::string& text, const StringBufferStruct& buffer) {
  // "Brightness" (10 bytes) offered maxToWrite 4 writes "Brig" and no NUL, relying on the host's
  // zero-filled buffer.
  const size_t count = std::min<size_t>(text.size(), buffer.maxToWrite);
  std::memcpy(buffer.address, text.data(), count);
  return MixedNumber(FF_SUCCESS);
}

// These codes fail unless the handle names a live instance; a null handle never falls back to the
// prototype.
bool IsInstanceCode(FFUInt32 code) {
  switch (code) {
    case FF_SET_PARAMETER:
    case FF_GET_PARAMETER:
    case FF_GET_INPUT_STATUS:
    case FF_PROCESS_OPENGL:
    case FF_DEINSTANTIATE_GL:
    case FF_SET_TIME:
    case FF_CONNECT:
    case FF_DISCONNECT:
    case FF_RESIZE:
    case FF_SET_PARAMETER_ELEMENT_VALUE:
    case FF_SET_BEATINFO:
    case FF_SET_HOSTINFO:
    case FF_SET_SAMPLERATE:
    case FF_GET_PARAMETER_EVENTS:
    case FF_ENABLE_PLUGIN_CAP:
      return true;
    default:
      return false;
  }
}

// Answered from the instance when the host names one, else from the prototype.
bool IsInstanceOrPrototypeQuery(FFUInt32 code) {
  switch (code) {
    case FF_GET_PARAMETER_DISPLAY:
    case FF_GET_NUM_PARAMETER_ELEMENTS:
    case FF_GET_PARAMETER_ELEMENT_NAME:
    case FF_GET_PARAMETER_ELEMENT_VALUE:
    case FF_GET_PARAMETER_VISIBILITY:
    case FF_GET_PARAM_DISPLAY_NAME:
      return true;
    default:
      return false;
  }
}

// Answered from the prototype; the instance argument is ignored.
bool IsPrototypeQuery(FFUInt32 code) {
  switch (code) {
    case FF_GET_PARAMETER_NAME:
    case FF_GET_PARAMETER_DEFAULT:
    case FF_GET_PARAMETER_TYPE:
    case FF_GET_PARAMETER_USAGE:
    case FF_GET_RANGE:
    case FF_GET_NUM_FILE_PARAMETER_EXTENSIONS:
    case FF_GET_FILE_PARAMETER_EXTENSION:
    case FF_GET_NUM_ELEMENT_SEPARATORS:
    case FF_GET_SEPARATOR_ELEMENT_INDEX:
    case FF_GET_PARAM_GROUP:
      return true;
    default:
      return false;
  }
}

}  // namespace

Dispatcher::Dispatcher(const CFFGLPluginInfo* info) : info_(info) {}

// Instances and the prototype are owned by the table and by the calls still running.
Dispatcher::~Dispatcher() = default;

Dispatcher::Shared Dispatcher::Prototype() {
  std::lock_guard<std::mutex> lock(mutex_);
  // A null info_ or a null CreateInstance result leaves prototype_ empty, so a later call tries
  // again.
  if (!prototype_ && info_) prototype_.reset(info_->CreateInstance());
  return prototype_;
}

// The shared pointer is moved out under the lock and released after it, so the prototype's
// destructor never runs with mutex_ held. Any call still holding the prototype keeps it alive
// until it returns.
void Dispatcher::DeletePrototype() {
  Shared prototype;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    prototype = std::move(prototype_);
  }
}

Dispatcher::Shared Dispatcher::Live(FFInstanceID handle) {
  // A null handle is rejected without taking the lock.
  if (!handle) return nullptr;
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = instances_.find(handle);
  // An unknown or already deinstantiated handle yields null, so the call fails.
  return found == instances_.end() ? nullptr : found->second;
}

Dispatcher::Shared Dispatcher::InstanceOrPrototype(FFInstanceID handle) {
  // A null handle asks the prototype.
  return handle ? Live(handle) : Prototype();
}

FFMixed Dispatcher::Call(FFUInt32 code, FFMixed input, FFInstanceID handle) {
  // Instance codes are tested first; the three code sets share no members, so the order only
  // matters for speed.
  if (IsInstanceCode(code)) {
    const Shared instance = Live(handle);
    return instance ? InstanceCall(code, input, instance) : Fail();
  }
  if (IsInstanceOrPrototypeQuery(code)) {
    const Shared plugin = InstanceOrPrototype(handle);
    return plugin ? ParameterQuery(code, input, plugin.get()) : Fail();
  }
  if (IsPrototypeQuery(code)) {
    const Shared prototype = Prototype();
    return prototype ? ParameterQuery(code, input, prototype.get()) : Fail();
  }
  switch (code) {
    case FF_GET_INFO:
      // The returned structure belongs to info_, and the host reads it in place.
      return info_ ? MixedPointer(info_->GetPluginInfo()) : Fail();
    case FF_GET_EXTENDED_INFO:
      return info_ ? MixedPointer(info_->GetPluginExtendedInfo()) : Fail();
    case FF_INITIALISE_V2:
      // Succeeds exactly when a prototype exists or can be built; repeated calls reuse it.
      return MixedNumber(Prototype() ? FF_SUCCESS : FF_FAIL);
    case FF_DEINITIALISE:
      // Only the prototype is dropped; live instances keep working.
      DeletePrototype();
      return MixedNumber(FF_SUCCESS);
    case FF_GET_NUM_PARAMETERS: {
      const Shared prototype = Prototype();
      return prototype ? MixedNumber(prototype->GetNumParams()) : Fail();
    }
    case FF_GET_PLUGIN_CAPS: {
      const Shared prototype = Prototype();
      if (!prototype) return Fail();
      // Unknown capabilities answer FF_UNSUPPORTED (0), not FF_FAIL, and SET_TIME is always
      // reported as supported.
      switch (input.UIntValue) {
        case FF_CAP_SET_TIME: return MixedNumber(FF_SUPPORTED);
        case FF_CAP_MINIMUM_INPUT_FRAMES: return MixedNumber(prototype->GetMinInputs());
        case FF_CAP_MAXIMUM_INPUT_FRAMES: return MixedNumber(prototype->GetMaxInputs());
        default: return MixedNumber(FF_UNSUPPORTED);
      }
    }
    case FF_GET_PLUGIN_SHORT_NAME:
      return MixedPointer(nullptr);  // no short name: the host uses the name
    case FF_GET_THUMBNAIL:
      // The size is zeroed before failing, so a host that reads it sees 0 x 0.
      if (auto* thumbnail = StructArgument<GetThumbnailStruct>(input)) thumbnail->width = thumbnail->height = 0;
      return Fail();  // no thumbnail
    case FF_INSTANTIATE_GL:
      return InstantiateGL(StructArgument<const FFGLViewportStruct>(input));
    default:
      // FF_INITIALISE (1) also lands here, so a FFGL 1 style start is refused.
      return Fail();  // retired FFGL 1 codes and codes never assigned
  }
}

FFMixed Dispatcher::InstantiateGL(const FFGLViewportStruct* viewport) {
  const Shared prototype = Prototype();
  if (!viewport || !prototype || !info_) return Fail();
  Shared instance(info_->CreateInstance());
  if (!instance) return Fail();
  // The new instance starts from the prototype's current parameter values; any value it refuses
  // fails the whole instantiation, and the instance is discarded when it goes out of scope.
  for (unsigned i = 0; i < prototype->GetNumParams(); ++i) {
    if (instance->SetFloatParameter(i, prototype->GetParam(i)->GetValue()) != FF_SUCCESS) return Fail();
  }
  // The extensions are loaded before InitGL, which needs the host's context current.
  if (!EnsureGLExtensionsLoaded()) return Fail();
  if (instance->InitGL(*viewport) != FF_SUCCESS) return Fail();
  // The lock covers only the insertion, so InitGL runs without holding mutex_.
  FFInstanceID handle = instance.get();
  std::lock_guard<std::mutex> lock(mutex_);
  instances_.emplace(handle, std::move(instance));
  return MixedPointer(handle);
}

FFMixed Dispatcher::DeinstantiateGL(const Shared& instance) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Another thread's de-instantiation got there first.
    if (instances_.erase(instance.get()) == 0) return Fail();
  }
  // Disconnecting before DeInitGL lets the instance end any connected work first; the caller's
  // shared pointer keeps the object alive through both calls.
  if (instance->IsConnected()) instance->SetConnected(false);
  return MixedNumber(instance->DeInitGL());
}

FFMixed Dispatcher::InstanceCall(FFUInt32 code, FFMixed input, const Shared& instance) {
  switch (code) {
    case FF_SET_PARAMETER: {
      const auto* set = StructArgument<const SetParameterStruct>(input);
      if (!set) return Fail();
      // The float arrives packed in the FFMixed value and is unpacked by FloatOf.
      return MixedNumber(instance->SetFloatParameter(set->ParameterNumber, FloatOf(set->NewParameterValue)));
    }
    case FF_GET_PARAMETER: {
      float value = 0.0f;
      // The index arrives as a number, and the float is returned packed in the FFMixed result.
      if (instance->GetFloatParameter(input.UIntValue, &value) != FF_SUCCESS) return Fail();
      return MixedFloat(value);
    }
    case FF_GET_INPUT_STATUS:
      // With a maximum of 2 inputs, inputs 0 and 1 report in use and input 2 fails.
      return input.UIntValue < instance->GetMaxInputs() ? MixedNumber(FF_INPUT_INUSE) : Fail();
    case FF_PROCESS_OPENGL: {
      auto* frame = StructArgument<ProcessOpenGLStruct>(input);
      if (!frame) return Fail();
      // The first frame connects an instance that was never sent FF_CONNECT.
      if (!instance->IsConnected()) instance->SetConnected(true);
      return MixedNumber(instance->ProcessOpenGL(*frame));
    }
    case FF_DEINSTANTIATE_GL:
      return DeinstantiateGL(instance);
    case FF_SET_TIME: {
      // The time arrives as a pointer to a double, since 64 bits do not fit the numeric half.
      const auto* sent = StructArgument<const double>(input);
      if (!sent) return Fail();
      instance->SetHostTime(*sent);
      return MixedNumber(FF_SUCCESS);
    }
    case FF_CONNECT:
      instance->SetConnected(true);
      return MixedNumber(FF_SUCCESS);
    case FF_DISCONNECT:
      instance->SetConnected(false);
      return MixedNumber(FF_SUCCESS);
    case FF_RESIZE: {
      const auto* viewport = StructArgument<const FFGLViewportStruct>(input);
      if (!viewport) return Fail();
      instance->SetViewport(*viewport);
      return MixedNumber(FF_SUCCESS);
    }
    case FF_SET_BEATINFO: {
      const auto* beat = StructArgument<const SetBeatinfoStruct>(input);
      if (!beat) return Fail();
      instance->SetBeatInfo(beat->bpm, beat->barPhase);
      return MixedNumber(FF_SUCCESS);
    }
    case FF_SET_HOSTINFO:
      // Nothing here depends on the host's name or version.
      return MixedNumber(StructArgument<const SetHostinfoStruct>(input) ? FF_SUCCESS : FF_FAIL);
    case FF_SET_SAMPLERATE:
      return MixedNumber(FF_SUCCESS);  // no audio parameters
    case FF_GET_PARAMETER_EVENTS:
      // The events pointer may be null; ConsumeParamEvents decides, and its number is returned as
      // the result.
      return MixedNumber(instance->ConsumeParamEvents(StructArgument<GetParamEventsStruct>(input)));
    default:
      // SET_PARAMETER_ELEMENT_VALUE: no buffer parameters; ENABLE_PLUGIN_CAP: no capability
      // can be switched on (top-left orientation is not offered).
      return Fail();
  }
}

FFMixed Dispatcher::ParameterQuery(FFUInt32 code, FFMixed input, CFFGLPlugin* plugin) {
  switch (code) {
    case FF_GET_PARAMETER_ELEMENT_NAME:
    case FF_GET_PARAMETER_ELEMENT_VALUE: {
      const auto* element = StructArgument<const GetParameterElementNameStruct>(input);
      // The element index is not checked here; GetElementName and GetElementValue reject indices
      // they do not know.
      const ffglqs::Param* param = element ? plugin->GetParam(element->ParameterNumber) : nullptr;
      if (!param) return Fail();
      if (code == FF_GET_PARAMETER_ELEMENT_NAME) return PointerOrFail(param->GetElementName(element->ElementNumber));
      float value = 0.0f;
      return param->GetElementValue(element->ElementNumber, &value) ? MixedFloat(value) : Fail();
    }
    case FF_GET_RANGE: {
      auto* range = StructArgument<GetRangeStruct>(input);
      const ffglqs::Param* param = range ? plugin->GetParam(range->parameterNumber) : nullptr;
      if (!param) return Fail();
      // The range is written into the host's structure in place.
      range->range = param->GetRange();
      return MixedNumber(FF_SUCCESS);
    }
    case FF_GET_PARAM_GROUP:
    case FF_GET_PARAM_DISPLAY_NAME: {
      const auto* request = StructArgument<const GetStringStruct>(input);
      // A null or zero-capacity buffer fails before any parameter is looked up.
      if (!request || !request->stringBuffer.address || request->stringBuffer.maxToWrite == 0) return Fail();
      const ffglqs::Param* param = plugin->GetParam(request->parameterNumber);
      if (!param) return Fail();
      const std::string& text = code == FF_GET_PARAM_DISPLAY_NAME ? param->GetDisplayName() : param->GetGroup();
      return CopyToHostBuffer(text, request->stringBuffer);
    }
    case FF_GET_FILE_PARAMETER_EXTENSION:
    case FF_GET_SEPARATOR_ELEMENT_INDEX:
      return Fail();  // no file parameters, no separators
    default:
      break;
  }

  // The remaining queries take the parameter index as a number.
  const unsigned index = input.UIntValue;
  const ffglqs::Param* param = plugin->GetParam(index);
  if (!param) return Fail();
  switch (code) {
    case FF_GET_PARAMETER_NAME: return MixedPointer(param->GetName().c_str());
    case FF_GET_PARAMETER_DEFAULT: return MixedFloat(param->GetDefault());
    // A parameter with no display text answers FF_FAIL.
    case FF_GET_PARAMETER_DISPLAY: return PointerOrFail(plugin->GetParamDisplay(index));
    case FF_GET_PARAMETER_TYPE: return MixedNumber(param->GetType());
    case FF_GET_NUM_PARAMETER_ELEMENTS: return MixedNumber(param->GetNumElements());
    case FF_GET_PARAMETER_USAGE: return MixedNumber(FF_USAGE_STANDARD);
    // Every parameter is reported as visible.
    case FF_GET_PARAMETER_VISIBILITY: return MixedNumber(FF_TRUE);
    case FF_GET_NUM_FILE_PARAMETER_EXTENSIONS: return MixedNumber(0);
    case FF_GET_NUM_ELEMENT_SEPARATORS: return MixedNumber(0);
    default: return Fail();
  }
}

Dispatcher& ProcessDispatcher() {
  // Built on first use, after every static registration of the binary has run.
  static Dispatcher dispatcher(CFFGLPluginInfo::Registered());
  // A function-local static is initialised once, even under concurrent first calls, and is
  // destroyed at process exit.
  return dispatcher;
}

}  // namespace ffgl
