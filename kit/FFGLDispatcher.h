#pragma once
// Turns plugMain calls into calls of the registered plugin: a prototype instance (created
// on INITIALISE_V2 or the first query, never given GL work) answers the metadata queries;
// INSTANTIATE_GL creates the instances the host then names by handle. Handles the kit did
// not hand out, null handles, null structures, bad indices and unknown codes all get FF_FAIL.
#include <memory>
#include <mutex>
#include <unordered_set>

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
  CFFGLPlugin* Prototype();
  void DeletePrototype();
  // The live instance behind a handle; null for null or unknown handles.
  CFFGLPlugin* Live(FFInstanceID handle);
  // The instance when a handle is given (it must be live), else the prototype.
  CFFGLPlugin* InstanceOrPrototype(FFInstanceID handle);

  FFMixed InstantiateGL(const FFGLViewportStruct* viewport);
  FFMixed DeinstantiateGL(CFFGLPlugin* instance);
  FFMixed InstanceCall(FFUInt32 code, FFMixed input, CFFGLPlugin* instance);
  FFMixed ParameterQuery(FFUInt32 code, FFMixed input, CFFGLPlugin* plugin);

  const CFFGLPluginInfo* info_;
  std::mutex mutex_;  // guards the prototype pointer and the instance set
  std::unique_ptr<CFFGLPlugin> prototype_;
  std::unordered_set<CFFGLPlugin*> instances_;
};

// The dispatcher of this binary, built on its registration.
Dispatcher& ProcessDispatcher();

}  // namespace ffgl
