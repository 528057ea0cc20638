#pragma once
// Command-line options of one subcommand: "--name value", "--name=value" or flags.
// Every option is declared up front, so an unknown or misspelt one is an error.
#include <map>
#include <set>
#include <string>
#include <vector>

namespace vyr::host::cli {

class Arguments {
 public:
  // valueOptions take a value; flags do not. Names without the leading "--".
  bool Parse(const std::vector<std::string>& args, const std::set<std::string>& valueOptions,
             const std::set<std::string>& flags, std::string* error);

  bool Has(const std::string& name) const { return values_.count(name) > 0; }
  // The last value given, or `fallback`.
  std::string Value(const std::string& name, const std::string& fallback = "") const;
  // Every value given, in order (repeatable options such as --set).
  std::vector<std::string> Values(const std::string& name) const;

  // Typed values with usage errors that name the option.
  bool Int(const std::string& name, int fallback, int min, int* value, std::string* error) const;
  bool Double(const std::string& name, double fallback, double* value, std::string* error) const;
  // "WIDTHxHEIGHT".
  bool Size(const std::string& name, int fallbackWidth, int fallbackHeight, int* width, int* height,
            std::string* error) const;

 private:
  std::map<std::string, std::vector<std::string>> values_;
};

}  // namespace vyr::host::cli
