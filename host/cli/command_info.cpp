/*
 * Implements the info command. It opens one plugin, accepting only --plugin, and prints its
 * identity, extended info and capabilities, then a table of its parameters. TypeName and
 * PluginTypeName turn the FFGL type constants into words, Number formats floats, and PrintTable
 * lines the parameter rows up into columns. The session ends through FinishSession, so contract
 * violations seen while opening and querying are still reported.
 */
#include <cstdio>
#include <sstream>

#include "host/cli/command_common.h"
#include "host/cli/commands.h"
#include "host/cli/exit_codes.h"

namespace vyr::host::cli {

namespace {

// Maps an FFGL parameter type to the word shown in the Type column; any value not listed prints as
// "unknown".
const char* TypeName(uint32_t type) {
  switch (type) {
    case FF_TYPE_BOOLEAN: return "boolean";
    case FF_TYPE_EVENT: return "event";
    case FF_TYPE_RED: return "red";
    case FF_TYPE_GREEN: return "green";
    case FF_TYPE_BLUE: return "blue";
    case FF_TYPE_XPOS: return "x position";
    case FF_TYPE_YPOS: return "y position";
    case FF_TYPE_STANDARD: return "standard";
    case FF_TYPE_OPTION: return "option";
    case FF_TYPE_BUFFER: return "buffer";
    case FF_TYPE_INTEGER: return "integer";
    case FF_TYPE_FILE: return "file";
    case FF_TYPE_TEXT: return "text";
    case FF_TYPE_HUE: return "hue";
    case FF_TYPE_SATURATION: return "saturation";
    case FF_TYPE_BRIGHTNESS: return "brightness";
    case FF_TYPE_ALPHA: return "alpha";
    default: return "unknown";
  }
}

const char* PluginTypeName(uint32_t type) {
  switch (type) {
    case FF_EFFECT: return "effect";
    case FF_SOURCE: return "source";
    case FF_MIXER: return "mixer";
    default: return "unknown type";
  }
}

// Uses the stream's default float output of six significant digits, so 0.5 prints as "0.5" and
// 1000000 as "1e+06".
std::string Number(float value) {
  std::ostringstream text;
  text << value;
  return text.str();
}

// Pads every column to its widest cell across all rows, header included, with two spaces between
// columns and no padding after the last cell. Rows may differ in length, since widths grows to fit
// the longest row. With cells "#" and "12" the first column is 2 wide, so "#" is followed by 2 - 1
// + 2 = 3 spaces.
void PrintTable(const std::vector<std::vector<std::string>>& rows) {
  std::vector<size_t> widths;
  for (const auto& row : rows)
    for (size_t c = 0; c < row.size(); ++c) {
      if (widths.size() <= c) widths.push_back(0);
      widths[c] = std::max(widths[c], row[c].size());
    }
  for (const auto& row : rows) {
    std::string line;
    for (size_t c = 0; c < row.size(); ++c) {
      line += row[c];
      if (c + 1 < row.size()) line += std::string(widths[c] - row[c].size() + 2, ' ');
    }
    std::printf("%s\n", line.c_str());
  }
}

}  // namespace

int RunInfo(const std::vector<std::string>& args) {
  Arguments options;
  std::string error;
  // Info takes no flags and has --plugin as its only value option, so anything else is a usage
  // error.
  if (!options.Parse(args, {"plugin"}, {}, &error)) return Fail(kExitUsage, error);
  const std::string path = options.Value("plugin", DefaultPluginPath());
  PluginSession session;
  // A nonzero code from Open is already an ExitCode and goes straight to Fail.
  if (const int code = session.Open(path, false, &error)) return Fail(code, error);

  const PluginIdentity& id = session.identity();
  const PluginExtendedInfo& extended = session.extendedInfo();
  const PluginDriver& driver = session.driver();
  std::printf("Plugin       %s (%s), %s\n", id.name.c_str(), id.uniqueId.c_str(), PluginTypeName(id.type));
  std::printf("File         %s\n", path.c_str());
  std::printf("FFGL API     %u.%u\n", id.apiMajor, id.apiMinor);
  std::printf("Version      %u.%u\n", extended.versionMajor, extended.versionMinor);
  std::printf("Description  %s\n", extended.description.empty() ? "-" : extended.description.c_str());
  std::printf("About        %s\n", extended.about.empty() ? "-" : extended.about.c_str());
  std::printf("Inputs       %u to %u\n", driver.Capability(FF_CAP_MINIMUM_INPUT_FRAMES),
              driver.Capability(FF_CAP_MAXIMUM_INPUT_FRAMES));
  std::printf("Host time    %s\n", driver.Capability(FF_CAP_SET_TIME) == FF_SUPPORTED ? "wanted" : "not wanted");
  std::printf("Top-left uv  %s\n",
              driver.Capability(FF_CAP_TOP_LEFT_TEXTURE_ORIENTATION) == FF_SUPPORTED ? "supported" : "no");
  std::printf("Log callback %s\n", driver.HasLogCallbackExport() ? "exported" : "not exported");
  std::printf("\nParameters (%zu)\n", session.parameters().size());

  std::vector<std::vector<std::string>> rows = {
      {"#", "Group", "Name", "Display name", "Type", "Default", "Range", "Options"}};
  for (const ParameterInfo& p : session.parameters()) {
    std::string optionText;
    // Options are listed as "name (value)" and joined by commas, e.g. "Off (0), On (1)". A
    // parameter without options shows "-".
    for (const OptionElement& e : p.elements)
      optionText += (optionText.empty() ? "" : ", ") + e.name + " (" + Number(e.value) + ")";
    // Text parameters show their default text in quotes and "-" for the range. All others show the
    // default through FormatParameterValue and the range as "min .. max".
    rows.push_back({std::to_string(p.index), p.group.empty() ? "-" : p.group, p.name,
                    p.displayName.empty() ? "-" : p.displayName, TypeName(p.type),
                    p.IsText() ? "\"" + p.defaultText + "\"" : FormatParameterValue(p, p.defaultValue),
                    p.IsText() ? "-" : Number(p.min) + " .. " + Number(p.max), optionText.empty() ? "-" : optionText});
  }
  PrintTable(rows);
  // Not strict and quiet: the contract summary is printed only when something was violated, and
  // violations do not change the exit code.
  return FinishSession(&session, false, true);
}

}  // namespace vyr::host::cli
