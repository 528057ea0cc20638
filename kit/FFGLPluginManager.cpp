/*
 * Parameters and a parallel vector of pending event flags grow together in AddParamObject, so an
 * index in range for one is in range for the other. Host calls reach parameters through GetParam's
 * range check, and raised flags accumulate until the host's poll drains them.
 */
#include "kit/FFGLPluginManager.h"

ffglqs::Param* CFFGLPluginManager::GetParam(unsigned index) const {
  return index < params_.size() ? params_[index].get() : nullptr;
}

ffglqs::Param* CFFGLPluginManager::FindParam(const std::string& name) const {
  for (const auto& param : params_) {
    if (param->GetName() == name) return param.get();
  }
  return nullptr;
}

FFResult CFFGLPluginManager::SetFloatParameter(unsigned index, float value) {
  ffglqs::Param* param = GetParam(index);
  if (!param) return FF_FAIL;
  param->SetValue(value);
  return FF_SUCCESS;
}

FFResult CFFGLPluginManager::GetFloatParameter(unsigned index, float* value) const {
  const ffglqs::Param* param = GetParam(index);
  // A null output pointer fails the same way as a bad index.
  if (!param || !value) return FF_FAIL;
  *value = param->GetValue();
  return FF_SUCCESS;
}

const char* CFFGLPluginManager::GetParamDisplay(unsigned index) {
  const ffglqs::Param* param = GetParam(index);
  if (!param) return nullptr;
  // Copied into a member so the returned pointer outlives the temporary text; the next call
  // overwrites it.
  displayText_ = param->DisplayText();
  return displayText_.c_str();
}

FFResult CFFGLPluginManager::SetParamDisplayName(unsigned index, std::string displayName, bool raiseEvent) {
  ffglqs::Param* param = GetParam(index);
  if (!param) return FF_FAIL;
  param->SetDisplayName(std::move(displayName));
  return raiseEvent ? RaiseParamEvent(index, FF_EVENT_FLAG_DISPLAY_NAME) : FF_SUCCESS;
}

FFResult CFFGLPluginManager::RaiseParamEvent(unsigned index, uint64_t flags) {
  if (index >= pendingEvents_.size()) return FF_FAIL;
  // OR-ed in, so a flag raised twice before a poll is reported once.
  pendingEvents_[index] |= flags;
  return FF_SUCCESS;
}

FFResult CFFGLPluginManager::ConsumeParamEvents(GetParamEventsStruct* request) {
  if (!request) return FF_FAIL;
  if (!request->events) {
    uint32_t pending = 0;
    // Counts parameters, not flags: one parameter with two flags pending counts once.
    for (uint64_t flags : pendingEvents_) pending += flags != 0;
    request->numEvents = pending;
    return FF_SUCCESS;
  }
  uint32_t written = 0;
  for (unsigned i = 0; i < pendingEvents_.size() && written < request->numEvents; ++i) {
    if (pendingEvents_[i] == 0) continue;
    request->events[written].ParameterNumber = i;
    request->events[written].eventFlags = pendingEvents_[i];
    // Cleared only once written, so parameters past a short numEvents stay pending for the next
    // poll; a numEvents of 0 writes and clears nothing.
    pendingEvents_[i] = 0;
    ++written;
  }
  request->numEvents = written;
  return FF_SUCCESS;
}

void CFFGLPluginManager::AddParamObject(std::shared_ptr<ffglqs::Param> param) {
  params_.push_back(std::move(param));
  pendingEvents_.push_back(0);
}
