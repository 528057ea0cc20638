#pragma once
// Parameter objects of the quick-start kit. The plugin keeps them as shared pointers in
// declaration order; the host numbers them by that order and every one reaches the
// effect's programs as "uniform float <name>;". Values are plain floats: a range holds the
// value in its own units, an option the index of the chosen label.
#include <string>
#include <vector>

#include "kit/FFGL.h"

namespace ffglqs {

class Param {
 public:
  virtual ~Param() = default;

  // The identity a host saves and the uniform name; never changes.
  const std::string& GetName() const { return name_; }
  // What the host shows instead of the name; empty means "show the name".
  const std::string& GetDisplayName() const { return displayName_; }
  void SetDisplayName(std::string displayName) { displayName_ = std::move(displayName); }
  // The heading the host lists the parameter under; empty means "no group".
  const std::string& GetGroup() const { return group_; }

  FFUInt32 GetType() const { return type_; }
  float GetDefault() const { return default_; }
  float GetValue() const { return value_; }
  virtual void SetValue(float value) { value_ = value; }
  virtual RangeStruct GetRange() const { return {0.0f, 1.0f}; }

  // Option parameters have one named element per label; others have one unnamed element.
  virtual unsigned GetNumElements() const { return 1; }
  virtual const char* GetElementName(unsigned /*element*/) const { return nullptr; }
  virtual bool GetElementValue(unsigned /*element*/, float* /*value*/) const { return false; }

  // Text for the host's value display (GET_PARAMETER_DISPLAY).
  virtual std::string DisplayText() const;
  // Called after every processed frame (triggers fall back to 0).
  virtual void EndFrame() {}

 protected:
  Param(std::string name, FFUInt32 type, float defaultValue, std::string group)
      : name_(std::move(name)), group_(std::move(group)), type_(type), default_(defaultValue), value_(defaultValue) {}

 private:
  std::string name_;
  std::string displayName_;
  std::string group_;
  FFUInt32 type_;
  float default_;
  float value_;
};

// A float slider whose value travels in its own units (min to max), not 0 to 1. Values the
// host sends are stored as sent.
class ParamRange : public Param {
 public:
  ParamRange(std::string name, float min, float max, float defaultValue, std::string group = {})
      : Param(std::move(name), FF_TYPE_STANDARD, defaultValue, std::move(group)), range_{min, max} {}
  RangeStruct GetRange() const override { return range_; }

 private:
  RangeStruct range_;
};

// A drop-down of labels. Element i has value i; the stored value is the nearest index, and
// anything outside the labels (at or above the label count, negative, not a number) stores 0.
class ParamOption : public Param {
 public:
  ParamOption(std::string name, std::vector<std::string> labels, unsigned defaultIndex = 0, std::string group = {});

  void SetValue(float value) override;
  RangeStruct GetRange() const override;
  unsigned GetNumElements() const override { return unsigned(labels_.size()); }
  const char* GetElementName(unsigned element) const override;
  bool GetElementValue(unsigned element, float* value) const override;
  std::string DisplayText() const override;

  unsigned GetIndex() const { return unsigned(GetValue()); }

 private:
  std::vector<std::string> labels_;
};

// A button: the host sends 1 while pressed; the value is seen as 1 by exactly the next
// processed frame and is 0 again afterwards.
class ParamTrigger : public Param {
 public:
  explicit ParamTrigger(std::string name, std::string group = {})
      : Param(std::move(name), FF_TYPE_EVENT, 0.0f, std::move(group)) {}
  void SetValue(float value) override { Param::SetValue(value > 0.5f ? 1.0f : 0.0f); }
  void EndFrame() override { Param::SetValue(0.0f); }
};

}  // namespace ffglqs
