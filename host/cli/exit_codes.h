#pragma once
// Exit codes of vyr-host, for scripts. Listed in --help and README.md.

namespace vyr::host::cli {

enum ExitCode : int {
  kExitOk = 0,
  kExitUsage = 2,        // unknown command or option, malformed value
  kExitPlugin = 3,       // plugin does not load, has no plugMain, is not FFGL 2, or fails a call
  kExitParameter = 4,    // unknown parameter name, value outside its range or options
  kExitInput = 5,        // input missing or unreadable
  kExitOutput = 6,       // output cannot be written
  kExitNoFfmpeg = 7,     // video asked for, but ffmpeg is not on PATH
  kExitGL = 8,           // no OpenGL 4.1 core context
  kExitViolations = 9,   // --strict: the plugin broke the host contract
};

}  // namespace vyr::host::cli
