// vyr-host: the reference host. Loads an FFGL 2 effect plugin and drives it as a VJ host
// does, on a headless OpenGL 4.1 core context.
#include <cstdio>
#include <string>
#include <vector>

#include "host/cli/command_common.h"
#include "host/cli/commands.h"
#include "host/cli/exit_codes.h"

namespace vyr::host::cli {

// Returns one raw string literal, so the help text keeps its layout exactly as written; main
// prints it to stdout when help is asked for and to stderr when no command is given at all.
const char* UsageText() {
  return R"(usage: vyr-host <command> [options]

Loads an FFGL 2 plugin (default: the Vyr Lumiveil binary built with this host) and
drives it as a VJ host does, on a headless OpenGL 4.1 core context.

commands:
  info     identity, capabilities and the parameter table
  render   renders frames through the plugin to PNG frames and/or a video
  sheet    a labelled contact sheet PNG: frames over time, or a sweep of one parameter
  bench    ms/frame of the plugin and of a plain copy pass at one size, and their ratio
  soak     a long seeded random run: instances, sizes, parameters and host clocks that
           jump, every call checked; exit 9 on any finding (replay with the same seed)
  help     this text

options of every command:
  --plugin PATH       the plugin binary; render takes it more than once to chain
                      plugins, each one's output the next one's input
options of render, sheet and bench:
  --input SOURCE      "performer" (built-in animated figure, default), a folder of PNG
                      images (name order) or a video file (read through ffmpeg)
  --rate FPS          frames per second (30); host time of frame n is start + n / FPS
  --start SECONDS     host time of frame 0 (0)
  --time-unit s|ms    unit of the host time sent (s); ms sends it in milliseconds, as
                      some hosts do
  --bpm BPM           tempo sent with the beat info (120)
  --bar-phase P       bar position at frame 0 (0); the phase then follows the tempo
  --set NAME=VALUE    a parameter by name or display name (spaces or underscores, any
                      case); VALUE is a number in its range, an option label, on/off
  --ramp NAME=A:B     the value ramps from A to B over the frames
  --per-bar NAME=V1,V2,...  the value changes every bar, cycling through the list
  --wall-clock        the plugin's clock follows the wall clock, as live (default: the
                      host sets FX_DEMO_CLOCK, so frames follow the host time)
  --strict            any host-contract violation fails the run (exit 9)
  --quiet             no progress bar or summary
render:
  --png FOLDER        writes FOLDER/frame_00000.png ... (straight alpha)
  --video FILE        writes a video through ffmpeg (codec from the extension; over black)
  --size WxH          output size (performer: 1280x720; files: their own size)
  --frames N          frame count (performer: 90; files: all of them)
sheet:
  --out FILE.png      the sheet (required)
  --cell-size WxH     size of each frame (320x180)
  --cells N --every K a strip of N frames, one every K frames (6, 15)
  --sweep NAME        one cell per value of NAME instead: every option, or 5 steps
  --values V1,V2,...  the sweep's values;  --at-frame F  frame shown per value (45)
  --columns C         cells per row (all in one row)
bench:
  --size WxH (1920x1080)  --frames N (30)  --warmup N (3)
  runs with default parameters, and again with --set/--ramp/--per-bar when given
  --stages            also the GPU ms of each of the plugin's eight stages (its pass
                      timer, FX_PASS_TIMES); frames and warm-up round up to 30s
soak (only --plugin of the options above):
  --frames N (1000)  --seed S (1)  --instances N  at most N live instances (4)
  --max-side PX       no side above PX (4096; 4K frames only when it allows)
  beside them, a pair of twin instances gets identical sizes, parameters, input and
  time; now and then one twin renders under odd host state and the two pictures must
  match (inside the scissor or stencil box when there is one)
  --odd LIST          the odd states: scissor, samplers, unit, program, buffers,
                      multisample, pixel-store, padding, filters, stencil, over-bright,
                      top-left (when the plugin offers it), all (all)
  --no-twins          no twin pair

While driving, the host checks the GL state after every call, GL errors, the host
framebuffer and viewport, and that the output is premultiplied and finite; each kind of
violation is reported once on stderr with a count at the end.

exit codes:
  0 success             2 usage error           3 plugin does not load / is not FFGL 2 / fails
  4 parameter error     5 input unreadable      6 output cannot be written
  7 ffmpeg not found    8 no OpenGL context     9 contract violations with --strict
)";
}

}  // namespace vyr::host::cli

// The first argument picks the command, and the rest go to that command's Run function unchanged.
// A help flag anywhere wins over dispatch, so "vyr-host bogus --help" prints the usage and returns
// kExitOk instead of reporting the unknown command.
int main(int argc, char** argv) {
  using namespace vyr::host::cli;
  // Copies the arguments after the program name into strings; when the program is run bare, argc
  // is 1 and the vector is empty.
  std::vector<std::string> args(argv + 1, argv + argc);
  // No command at all is a usage error, so the text goes to stderr, not stdout: it was not what
  // the user asked for.
  if (args.empty()) {
    std::fputs(UsageText(), stderr);
    return kExitUsage;
  }
  // Copied by value before the erase below, which would otherwise shift a reference onto the first
  // option.
  const std::string command = args[0];
  // The command word is removed so each Run function sees only its options, never its own name.
  args.erase(args.begin());
  // Checks every remaining argument, not only the first, so a help flag after any options still
  // stops the run before a plugin is loaded or a GL context is made.
  for (const std::string& arg : args) {
    if (arg == "--help" || arg == "-h") {
      std::fputs(UsageText(), stdout);
      return kExitOk;
    }
  }
  // The command word itself may also be a help flag, which the loop above cannot see because that
  // word was already erased from args.
  if (command == "help" || command == "--help" || command == "-h") {
    std::fputs(UsageText(), stdout);
    return kExitOk;
  }
  // Each command returns its own exit code, and main passes it straight back as the process exit
  // status.
  if (command == "info") return RunInfo(args);
  if (command == "render") return RunRender(args);
  if (command == "sheet") return RunSheet(args);
  if (command == "bench") return RunBench(args);
  if (command == "soak") return RunSoak(args);
  // Anything else is reported together with the list of valid commands, and the run ends with the
  // usage exit code.
  return Fail(kExitUsage, "unknown command \"" + command + "\" (info, render, sheet, bench, soak, help)");
}
