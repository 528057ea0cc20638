#pragma once
// Turns plugMain calls into calls of the registered plugin: a prototype instance (created
// on INITIALISE_V2 or the first query, never given GL work) answers the metadata queries;
// INSTANTIATE_GL creates the instances the host then names by handle. Handles the kit did
// not hand out, null handles, null structures, bad indices and unknown codes all get FF_FAIL.
// Hosts may call from more than one thread (parameter queries from an interface thread while
// the render thread deletes the instance): each call holds a share of the instance or
// prototype it works on, so deletion only takes it out of reach, and the memory goes with
// the last call still running on it. Calls on different instances never wait for each other.
#include <memory>
#include <mutex>
#include <unordered_map>

#include "kit/FFGL.h"

class CFFGLPlugin;
class CFFGLPluginInfo;

namespace ffgl {

class Dispatcher {
 public:
  explicit Dispatcher(const CFFGLPluginInfo* info);
  // Deletes the prototype and any instance the host left (memory only, no GL).
  ~Dispatcher();
  Dispatcher(const Dispatcher&) = delete;
  Dispatcher& operator=(const Dispatcher&) = delete;

  FFMixed Call(FFUInt32 code, FFMixed input, FFInstanceID instance);

 private:
  using Shared = std::shared_ptr<CFFGLPlugin>;

  Shared Prototype();
  void DeletePrototype();
  // The live instance behind a handle; null for null or unknown handles.
  Shared Live(FFInstanceID handle);
  // The instance when a handle is given (it must be live), else the prototype.
  Shared InstanceOrPrototype(FFInstanceID handle);

  FFMixed InstantiateGL(const FFGLViewportStruct* viewport);
  FFMixed DeinstantiateGL(const Shared& instance);
  FFMixed InstanceCall(FFUInt32 code, FFMixed input, const Shared& instance);
  FFMixed ParameterQuery(FFUInt32 code, FFMixed input, CFFGLPlugin* plugin);

  const CFFGLPluginInfo* info_;
  std::mutex mutex_;  // guards the prototype and the instance table, never held across a call
  Shared prototype_;
  std::unordered_map<FFInstanceID, Shared> instances_;  // keyed by the handle the host holds
};

// The dispatcher of this binary, built on its registration.
Dispatcher& ProcessDispatcher();

}  // namespace ffgl
