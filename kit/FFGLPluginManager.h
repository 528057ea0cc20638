#pragma once
// The part of a plugin the host can query without GL: its parameters (kept as shared
// pointers in declaration order), their display names and pending change events, and the
// input counts it asks for. Every index is checked; a bad one is an error, never a crash.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kit/FFGL.h"
#include "kit/ffglqs/FFGLParams.h"

// FF_SUCCESS or FF_FAIL.
using FFResult = FFUInt32;

class CFFGLPluginManager {
 public:
  virtual ~CFFGLPluginManager() = default;
  CFFGLPluginManager(const CFFGLPluginManager&) = delete;
  CFFGLPluginManager& operator=(const CFFGLPluginManager&) = delete;

  unsigned GetNumParams() const { return unsigned(params_.size()); }
  // Null for an index out of range.
  ffglqs::Param* GetParam(unsigned index) const;
  // The parameter with exactly this name (case-sensitive), null when there is none.
  ffglqs::Param* FindParam(const std::string& name) const;
  const std::vector<std::shared_ptr<ffglqs::Param>>& GetParams() const { return params_; }

  // The host's parameter setter and getter. FF_FAIL for an index out of range, which
  // changes nothing.
  virtual FFResult SetFloatParameter(unsigned index, float value);
  virtual FFResult GetFloatParameter(unsigned index, float* value) const;

  // The host's text for the current value; valid until the next call on this instance.
  // Null for an index out of range.
  const char* GetParamDisplay(unsigned index);

  // Sets the name the host shows; raises a display-name event only when asked to.
  FFResult SetParamDisplayName(unsigned index, std::string displayName, bool raiseEvent);
  // Marks flags (FF_EVENT_FLAG_...) as pending for the host's next event poll.
  FFResult RaiseParamEvent(unsigned index, uint64_t flags);
  // The two-step poll of GET_PARAMETER_EVENTS: with events null, reports how many
  // parameters have pending flags; otherwise writes up to numEvents of them, sets
  // numEvents to the number written and clears what it wrote.
  FFResult ConsumeParamEvents(GetParamEventsStruct* request);

  unsigned GetMinInputs() const { return minInputs_; }
  unsigned GetMaxInputs() const { return maxInputs_; }

 protected:
  CFFGLPluginManager() = default;

  void AddParamObject(std::shared_ptr<ffglqs::Param> param);
  void SetMinInputs(unsigned count) { minInputs_ = count; }
  void SetMaxInputs(unsigned count) { maxInputs_ = count; }

 private:
  std::vector<std::shared_ptr<ffglqs::Param>> params_;
  std::vector<uint64_t> pendingEvents_;  // one entry per parameter
  std::string displayText_;
  unsigned minInputs_ = 0;
  unsigned maxInputs_ = 0;
};
