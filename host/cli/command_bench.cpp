/*
 * Times the plugin against a plain copy pass reading the same input texture, once with default
 * parameters and once more with the automations when any are given. A few input frames are decoded
 * up front and cycled. Each frame uploads one of them, applies that frame's parameter values, and
 * then times the copy draw and the plugin frame separately between glFinish calls. Warm-up frames
 * take the checked path and are left out of the averages. With --stages, the plugin's pass timer
 * lines on stderr are captured and turned into a per-stage table.
 */
#include <GL/glew.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "host/cli/command_common.h"
#include "host/cli/commands.h"
#include "host/cli/exit_codes.h"
#include "host/cli/frame_source.h"
#include "host/cli/stage_times.h"
#include "host/cli/stderr_capture.h"
#include "host/core/copy_pass.h"

namespace vyr::host::cli {

namespace {

// Distinct input frames cycled through, so motion-driven stages work while the
// per-frame upload stays out of the CPU budget (a 4K performer frame takes a while).
constexpr int kInputLoop = 4;
// The plugin's pass timer prints one line of averages every 30 frames of the process.
constexpr int kPassTimerFrames = 30;

// One row of the result tables; the times are means over the timed frames only.
struct Run {
  std::string name;
  double pluginMs = 0.0;  // per frame
  double copyMs = 0.0;
  StageTimes stages;      // --stages only
};

// 45 becomes 60, 30 stays 30 and 0 stays 0.
int RoundUpToPassTimerFrames(int frames) {
  return (frames + kPassTimerFrames - 1) / kPassTimerFrames * kPassTimerFrames;
}

void PrintStageTable(const std::vector<Run>& runs) {
  std::printf("\nGPU ms/frame per stage (the plugin's pass timer; plugin and copy are the glFinish totals above)\n");
  std::printf("%-36s", "parameters");
  for (const char* name : kStageNames) std::printf(" %7s", name);
  std::printf(" %8s %8s %8s\n", "stages", "plugin", "copy");
  for (const Run& run : runs) {
    std::printf("%-36s", run.name.c_str());
    double sum = 0.0;
    // The stages column sums the per-stage averages so they can be compared with the measured
    // plugin total.
    for (double ms : run.stages.averageMs) {
      std::printf(" %7.3f", ms);
      sum += ms;
    }
    std::printf(" %8.3f %8.2f %8.2f\n", sum, run.pluginMs, run.copyMs);
  }
}

double Milliseconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

}  // namespace

int RunBench(const std::vector<std::string>& args) {
  Arguments options;
  std::string error;
  std::set<std::string> valueOptions = CommonValueOptions();
  valueOptions.insert({"input", "size", "frames", "warmup"});
  std::set<std::string> flags = CommonFlags();
  flags.insert("stages");
  if (!options.Parse(args, valueOptions, flags, &error)) return Fail(kExitUsage, error);
  Timeline timeline;
  int width = 0, height = 0, frames = 0, warmup = 0;
  if (!ParseTimeline(options, &timeline, &error) || !options.Size("size", 1920, 1080, &width, &height, &error) ||
      !options.Int("frames", 30, 1, &frames, &error) || !options.Int("warmup", 3, 0, &warmup, &error))
    return Fail(kExitUsage, error);
  const bool quiet = options.Has("quiet"), strict = options.Has("strict");
  const std::string input = options.Value("input", "performer");
  const bool stages = options.Has("stages");
  if (stages) {
    // Whole pass timer lines: the timed frames of each run fill lines of their own.
    warmup = RoundUpToPassTimerFrames(warmup);
    frames = RoundUpToPassTimerFrames(frames);
    // The plugin reads it once, as it loads.
    setenv("FX_PASS_TIMES", "1", 1);
  }

  PluginSession session;
  std::vector<Automation> automations;
  if (const int code = OpenSession(options, &session, &automations, &error)) return Fail(code, error);

  int sourceCode = kExitOk;
  std::unique_ptr<FrameSource> source = OpenFrameSource(input, width, height, kInputLoop, &sourceCode, &error);
  if (!source) return Fail(sourceCode, error);
  std::vector<std::vector<uint8_t>> inputs;
  for (int i = 0; i < kInputLoop; ++i) {
    std::vector<uint8_t> frame;
    error.clear();
    // Clocks at frames 0, 3, 6 and 9 ask the source for spread-out times. A failed Next stops the
    // loop early, and what was read is checked below.
    if (!source->Next(timeline.ClockAt(i * 3).seconds, &frame, &error)) break;
    inputs.push_back(std::move(frame));
  }
  // Without an error text, an empty result is reported as "no frames".
  if (!source->Finish(&error) || inputs.empty()) return Fail(kExitInput, error.empty() ? input + ": no frames" : error);

  // The input takes the source's own size, which may differ from --size; the output uses --size.
  const FrameHostSize size = FrameSizes(source->width(), source->height(), width, height);
  if (const int code = session.StartGL(size, &error)) return Fail(code, error);
  CopyPass copy;
  if (!copy.Create(&error)) return Fail(kExitGL, error);
  const FFGLTextureStruct inputTexture = session.frameHost().InputTexture();

  // Uploads stay outside the timed spans: both sides read the same texture. The copy pass
  // and the plugin alternate frame by frame, so a change in machine load hits both alike.
  std::vector<std::pair<std::string, std::vector<Automation>>> sets = {{"default parameters", {}}};
  if (!automations.empty()) {
    std::string name;
    // The automation row is named by joining every --set, --ramp and --per-bar text in that order.
    for (const char* option : {"set", "ramp", "per-bar"})
      for (const std::string& text : options.Values(option)) name += (name.empty() ? "" : " ") + text;
    sets.push_back({name, automations});
  }
  std::vector<Run> runs;
  for (const auto& [name, values] : sets) {
    // Each row gets a fresh instance started from its values at time 0 and bar 0, and it is
    // deinstantiated after its frames.
    if (const int code = session.Instantiate(ParameterValuesAt(session.parameters(), values, 0.0, timeline.BarAt(0)), &error))
      return Fail(code, error);
    Run run;
    run.name = name;
    StderrCapture capture;
    for (int frame = 0; frame < warmup + frames; ++frame) {
      // Warm-up lines are caught too, so that only the table reaches the user.
      if (stages && frame == 0 && !capture.Start(&error)) return Fail(kExitOutput, error);
      // With four inputs, frame 5 uses input 1.
      session.UploadInput(inputs[static_cast<size_t>(frame) % inputs.size()]);
      const std::vector<float> frameValues = ParameterValuesAt(
          session.parameters(), values, static_cast<double>(frame) / (warmup + frames - 1 > 0 ? warmup + frames - 1 : 1),
          timeline.BarAt(frame));
      if (const int code = session.SetParameters(frameValues, &error)) return Fail(code, error);
      // Drains the upload and parameter work so that it is not charged to the copy timing.
      glFinish();
      auto start = std::chrono::steady_clock::now();
      session.frameHost().BindOutput();
      copy.Draw(inputTexture);
      glFinish();
      const double copyMs = Milliseconds(std::chrono::steady_clock::now() - start);
      start = std::chrono::steady_clock::now();
      // Warm-up frames run with every check; timed frames only draw.
      const bool ok = frame < warmup
                          ? session.ProcessFrame(frame, timeline.ClockAt(frame), {}, nullptr, &error) == kExitOk
                          : session.ProcessFrameUnchecked(timeline.ClockAt(frame));
      // The second glFinish makes the span cover the GPU work the plugin issued.
      glFinish();
      const double pluginMs = Milliseconds(std::chrono::steady_clock::now() - start);
      if (!ok) return Fail(kExitPlugin, error.empty() ? "the plugin failed frame " + std::to_string(frame) : error);
      if (frame < warmup) continue;
      // Adding each sample divided by frames builds the mean directly; frames is at least 1
      // because of the --frames minimum.
      run.copyMs += copyMs / frames;
      run.pluginMs += pluginMs / frames;
    }
    if (stages) {
      // Skips the warm-up's lines, and any other captured text is passed back to stderr.
      run.stages = ReadStageTimes(capture.Stop(), warmup / kPassTimerFrames);
      std::fputs(run.stages.otherText.c_str(), stderr);
      // With both counts rounded to multiples of 30, exactly frames / 30 lines have to follow the
      // warm-up's lines.
      if (run.stages.lines != frames / kPassTimerFrames)
        return Fail(kExitPlugin, "the plugin printed " + std::to_string(run.stages.lines) + " pass timer lines in " +
                                     std::to_string(frames) + " frames, not one every " +
                                     std::to_string(kPassTimerFrames));
    }
    runs.push_back(run);
    session.Deinstantiate();
  }
  copy.Destroy();

  std::printf("bench: %s at %dx%d, %d frames after %d warm-up, glFinish timing\n", session.identity().name.c_str(), width,
              height, frames, warmup);
  std::printf("gl: %s\n", session.GLDescription().c_str());
  std::printf("%-36s %16s %14s %8s\n", "parameters", "plugin ms/frame", "copy ms/frame", "ratio");
  for (const Run& run : runs)
    std::printf("%-36s %16.2f %14.2f %8.1f\n", run.name.c_str(), run.pluginMs, run.copyMs,
                run.copyMs > 0.0 ? run.pluginMs / run.copyMs : 0.0);
  if (stages) PrintStageTable(runs);
  std::fflush(stdout);
  return FinishSession(&session, strict, quiet);
}

}  // namespace vyr::host::cli
