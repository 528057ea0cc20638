/*
 * Out-of-line behaviour of the parameter classes: the plain three-decimal value display, and the
 * option parameter, which keeps its float value on a whole label index and answers the host's
 * element and display queries from its label list.
 */
#include "kit/ffglqs/FFGLParams.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace ffglqs {

std::string Param::DisplayText() const {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", double(GetValue()));
  return text;
}

// A default index past the labels falls back to 0, so the stored default is a valid index, or 0
// when there are no labels.
ParamOption::ParamOption(std::string name, std::vector<std::string> labels, unsigned defaultIndex, std::string group)
    : Param(std::move(name), FF_TYPE_OPTION, defaultIndex < labels.size() ? float(defaultIndex) : 0.0f,
            std::move(group)),
      labels_(std::move(labels)) {}

void ParamOption::SetValue(float value) {
  // Written as "not inside" so that NaN lands on 0 too.
  const bool validIndex = value >= 0.0f && value < float(labels_.size());
  if (!validIndex) {
    Param::SetValue(0.0f);
    return;
  }
  // Every consumer rounds to the nearest index; 2.6 of three labels is still the last.
  Param::SetValue(std::min(std::round(value), float(labels_.size() - 1)));
}

// With no labels the range is 0..0, so size() - 1 never wraps around.
RangeStruct ParamOption::GetRange() const {
  return {0.0f, labels_.empty() ? 0.0f : float(labels_.size() - 1)};
}

const char* ParamOption::GetElementName(unsigned element) const {
  return element < labels_.size() ? labels_[element].c_str() : nullptr;
}

bool ParamOption::GetElementValue(unsigned element, float* value) const {
  if (element >= labels_.size()) return false;
  *value = float(element);
  return true;
}

std::string ParamOption::DisplayText() const {
  const unsigned index = GetIndex();
  return index < labels_.size() ? labels_[index] : std::string();
}

}  // namespace ffglqs
