/*
 * Parses one subcommand's arguments into a map from option name to every value given, in order.
 * The typed getters then read the last value on demand. Parse runs first and clears any earlier
 * result. Each getter writes its fallback when the option is absent, and it writes an error naming
 * the option when the text does not fit.
 */
#include "host/cli/arguments.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "host/core/frame_limits.h"

namespace vyr::host::cli {

bool Arguments::Parse(const std::vector<std::string>& args, const std::set<std::string>& valueOptions,
                      const std::set<std::string>& flags, std::string* error) {
  values_.clear();
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Bare words and a lone "--" are rejected, so every argument has to name an option.
    if (arg.rfind("--", 0) != 0 || arg.size() == 2) {
      *error = "unexpected argument \"" + arg + "\"";
      return false;
    }
    std::string name = arg.substr(2), value;
    // The split is at the first '=', so "--set=a=b" gives the name "set" and the value "a=b".
    const size_t equals = name.find('=');
    const bool inlineValue = equals != std::string::npos;
    if (inlineValue) {
      value = name.substr(equals + 1);
      name = name.substr(0, equals);
    }
    if (flags.count(name)) {
      if (inlineValue) {
        *error = "--" + name + " takes no value";
        return false;
      }
      // Flags store an empty string so Has() works the same way; repeating a flag adds another
      // entry.
      values_[name].push_back("");
    } else if (valueOptions.count(name)) {
      if (!inlineValue) {
        if (i + 1 >= args.size()) {
          *error = "--" + name + " needs a value";
          return false;
        }
        // The next argument is taken as the value even if it starts with "--", so "--input --size"
        // gives input the value "--size".
        value = args[++i];
      }
      values_[name].push_back(value);
    } else {
      *error = "unknown option --" + name;
      return false;
    }
  }
  return true;
}

std::string Arguments::Value(const std::string& name, const std::string& fallback) const {
  auto found = values_.find(name);
  return found == values_.end() ? fallback : found->second.back();
}

std::vector<std::string> Arguments::Values(const std::string& name) const {
  auto found = values_.find(name);
  return found == values_.end() ? std::vector<std::string>{} : found->second;
}

bool Arguments::Int(const std::string& name, int fallback, int min, int* value, std::string* error) const {
  if (!Has(name)) {
    *value = fallback;
    return true;
  }
  const std::string text = Value(name);
  char* end = nullptr;
  errno = 0;
  const long parsed = std::strtol(text.c_str(), &end, 10);
  // strtol accepts leading spaces and a sign, and errno catches long overflow. "12abc" fails the
  // end check, and values above 1,000,000,000 fail even though an int could hold them.
  if (text.empty() || *end != '\0' || errno != 0 || parsed < min || parsed > 1000000000L) {
    *error = "--" + name + " needs a whole number of at least " + std::to_string(min) + ", got \"" + text + "\"";
    return false;
  }
  *value = static_cast<int>(parsed);
  return true;
}

bool Arguments::Double(const std::string& name, double fallback, double* value, std::string* error) const {
  if (!Has(name)) {
    *value = fallback;
    return true;
  }
  const std::string text = Value(name);
  char* end = nullptr;
  const double parsed = std::strtod(text.c_str(), &end);
  // Infinity and NaN are rejected even though strtod parses them; "1e3" is accepted as 1000.
  if (text.empty() || *end != '\0' || !std::isfinite(parsed)) {
    *error = "--" + name + " needs a number, got \"" + text + "\"";
    return false;
  }
  *value = parsed;
  return true;
}

bool Arguments::Size(const std::string& name, int fallbackWidth, int fallbackHeight, int* width, int* height,
                     std::string* error) const {
  if (!Has(name)) {
    *width = fallbackWidth;
    *height = fallbackHeight;
    return true;
  }
  const std::string text = Value(name);
  int w = 0, h = 0;
  char tail = 0;
  // The %c catches trailing text: "640x480" matches 2 fields, while "640x480p" matches 3 and is
  // refused.
  if (std::sscanf(text.c_str(), "%dx%d%c", &w, &h, &tail) != 2 || w < 1 || h < 1 || w > host::kMaxFrameSide ||
      h > host::kMaxFrameSide) {
    *error = "--" + name + " needs WIDTHxHEIGHT (1 to " + std::to_string(host::kMaxFrameSide) + " each), got \"" +
             text + "\"";
    return false;
  }
  *width = w;
  *height = h;
  return true;
}

}  // namespace vyr::host::cli
