/*
 * Turns command-line text into parameter values and evaluates automation per frame.
 * ParseAutomation splits "NAME=..." text, looks the name up with FindParameter and checks each
 * value with ParseParameterValue against the plugin's parameter table. ParameterValuesAt then
 * starts every frame from the table's defaults and applies each automation in order, so a later
 * one on the same parameter overrides an earlier one.
 */
#include "host/cli/parameter_values.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace vyr::host::cli {

namespace {

// Only spaces become underscores and letters are lowercased, so "Glow Amount", "glow_amount" and
// "GLOW_AMOUNT" all fold to "glow_amount"; other characters are kept as they are.
std::string Fold(const std::string& text) {
  std::string folded;
  for (char c : text) folded += c == ' ' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return folded;
}

// strtod skips leading whitespace, but any trailing character is rejected through end, so "0.5x"
// fails; inf and nan are rejected by the isfinite check.
bool ParseNumber(const std::string& text, float* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  const double parsed = std::strtod(text.c_str(), &end);
  if (*end != '\0' || !std::isfinite(parsed)) return false;
  *value = static_cast<float>(parsed);
  return true;
}

// Uses the default stream format of six significant digits, so 0.123456789 prints as 0.123457.
std::string Number(float value) {
  std::ostringstream text;
  text << value;
  return text.str();
}

std::string OptionLabels(const ParameterInfo& parameter) {
  std::string labels;
  for (const OptionElement& element : parameter.elements)
    labels += (labels.empty() ? "" : ", ") + element.name + " (" + Number(element.value) + ")";
  return labels;
}

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream stream(text);
  while (std::getline(stream, part, separator)) parts.push_back(part);
  if (!text.empty() && text.back() == separator) parts.push_back("");
  return parts;
}

}  // namespace

// Exact matches are tried on the whole table before folded ones, so an exact name wins even when
// another parameter's name folds to the same text.
const ParameterInfo* FindParameter(const std::vector<ParameterInfo>& table, const std::string& name) {
  for (const ParameterInfo& p : table)
    if (p.name == name || (!p.displayName.empty() && p.displayName == name)) return &p;
  const std::string folded = Fold(name);
  for (const ParameterInfo& p : table)
    if (Fold(p.name) == folded || (!p.displayName.empty() && Fold(p.displayName) == folded)) return &p;
  return nullptr;
}

std::string UnknownParameterMessage(const std::vector<ParameterInfo>& table, const std::string& name) {
  std::string names;
  for (const ParameterInfo& p : table) names += (names.empty() ? "" : ", ") + p.name;
  return "unknown parameter \"" + name + "\"; valid names: " + (names.empty() ? "(the plugin has none)" : names);
}

bool ParseParameterValue(const ParameterInfo& parameter, const std::string& text, float* value, std::string* error) {
  if (parameter.IsText()) {
    *error = "parameter \"" + parameter.name + "\" takes text, which this host does not send";
    return false;
  }
  // An option is matched first by its folded label, then by a number equal to one of its entry
  // values. It returns before the range check, since entry values need no range.
  if (parameter.type == FF_TYPE_OPTION && !parameter.elements.empty()) {
    for (const OptionElement& element : parameter.elements) {
      if (Fold(element.name) == Fold(text)) {
        *value = element.value;
        return true;
      }
    }
    float number = 0.0f;
    if (ParseNumber(text, &number)) {
      for (const OptionElement& element : parameter.elements) {
        if (element.value == number) {
          *value = number;
          return true;
        }
      }
    }
    *error = "value \"" + text + "\" for \"" + parameter.name + "\" is not one of its options: " + OptionLabels(parameter);
    return false;
  }
  // Booleans also take a plain number, which is then held to the range like any other value.
  if (parameter.type == FF_TYPE_BOOLEAN) {
    const std::string folded = Fold(text);
    if (folded == "on" || folded == "true") *value = 1.0f;
    else if (folded == "off" || folded == "false") *value = 0.0f;
    else if (!ParseNumber(text, value)) {
      *error = "value \"" + text + "\" for \"" + parameter.name + "\" is not on, off or a number";
      return false;
    }
  } else if (!ParseNumber(text, value)) {
    *error = "value \"" + text + "\" for \"" + parameter.name + "\" is not a number";
    return false;
  }
  // fmin and fmax accept a table whose min is above its max: min 1 and max 0 still give the range
  // 0 .. 1.
  const float low = std::fmin(parameter.min, parameter.max), high = std::fmax(parameter.min, parameter.max);
  if (*value < low || *value > high) {
    *error = "value " + text + " for \"" + parameter.name + "\" is outside its range " + Number(low) + " .. " + Number(high);
    return false;
  }
  return true;
}

std::string FormatParameterValue(const ParameterInfo& parameter, float value) {
  // Any parameter that has option elements shows its label for an exact value match, whatever its
  // type.
  for (const OptionElement& element : parameter.elements)
    if (element.value == value) return element.name;
  return Number(value);
}

bool ParseAutomation(const std::vector<ParameterInfo>& table, Automation::Kind kind, const std::string& text,
                     Automation* automation, std::string* error) {
  const size_t equals = text.find('=');
  // equals == 0 rejects "=5", which has no name.
  if (equals == std::string::npos || equals == 0) {
    *error = "expected NAME=VALUE, got \"" + text + "\"";
    return false;
  }
  const std::string name = text.substr(0, equals);
  const std::string values = text.substr(equals + 1);
  const ParameterInfo* parameter = FindParameter(table, name);
  if (!parameter) {
    *error = UnknownParameterMessage(table, name);
    return false;
  }
  automation->kind = kind;
  automation->index = parameter->index;
  automation->values.clear();
  std::vector<std::string> parts;
  switch (kind) {
    case Automation::Kind::kConstant: parts = {values}; break;
    case Automation::Kind::kRamp:
      // "A:B:C" splits into three parts and is rejected here.
      parts = Split(values, ':');
      if (parts.size() != 2) {
        *error = "a ramp is NAME=FROM:TO, got \"" + text + "\"";
        return false;
      }
      break;
    case Automation::Kind::kPerBar:
      // An empty list after '=' gives no values; ParameterValuesAt skips such an automation.
      parts = Split(values, ',');
      break;
  }
  for (const std::string& part : parts) {
    float value = 0.0f;
    if (!ParseParameterValue(*parameter, part, &value, error)) return false;
    automation->values.push_back(value);
  }
  return true;
}

std::vector<float> ParameterValuesAt(const std::vector<ParameterInfo>& table, const std::vector<Automation>& automations,
                                     double progress, long bar) {
  std::vector<float> values;
  for (const ParameterInfo& p : table) values.push_back(p.defaultValue);
  for (const Automation& a : automations) {
    // An index past the table or an automation with no values is skipped, not indexed.
    if (a.index >= values.size() || a.values.empty()) continue;
    switch (a.kind) {
      case Automation::Kind::kConstant: values[a.index] = a.values[0]; break;
      case Automation::Kind::kRamp: {
        // Linear between the two ends: from 0 to 4 at progress 0.5 gives 2.
        double value = a.values[0] + (a.values[1] - a.values[0]) * progress;
        // Stepped parameters take whole steps along the ramp.
        const uint32_t type = table[a.index].type;
        // Stepped types round the ramp, half away from zero: an integer ramp from 0 to 3 at 0.5
        // gives 1.5, which becomes 2.
        if (type == FF_TYPE_OPTION || type == FF_TYPE_INTEGER || type == FF_TYPE_BOOLEAN) value = std::round(value);
        values[a.index] = static_cast<float>(value);
        break;
      }
      case Automation::Kind::kPerBar: {
        const long count = static_cast<long>(a.values.size());
        // The double modulo keeps negative bars in range: bar -1 with 3 values gives ((-1 % 3) +
        // 3) % 3 = 2, the last value.
        values[a.index] = a.values[static_cast<size_t>(((bar % count) + count) % count)];
        break;
      }
    }
  }
  return values;
}

}  // namespace vyr::host::cli
