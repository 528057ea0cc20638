#pragma once
// The subcommands of vyr-host. Each takes the arguments after its name and returns an
// ExitCode.
#include <string>
#include <vector>

namespace vyr::host::cli {

int RunInfo(const std::vector<std::string>& args);
int RunRender(const std::vector<std::string>& args);
int RunSheet(const std::vector<std::string>& args);
int RunBench(const std::vector<std::string>& args);
int RunSoak(const std::vector<std::string>& args);

// The help text (usage, commands, options, exit codes).
const char* UsageText();

}  // namespace vyr::host::cli
