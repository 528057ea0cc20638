#include <GL/glew.h>

#include <chrono>
#include <functional>
#include <cstdio>

#include "host/cli/command_common.h"
#include "host/cli/commands.h"
#include "host/cli/exit_codes.h"
#include "host/cli/frame_source.h"
#include "host/core/copy_pass.h"

namespace vyr::host::cli {

namespace {

// Distinct input frames cycled through, so motion-driven stages work while the
// per-frame upload stays out of the CPU budget (a 4K performer frame takes a while).
constexpr int kInputLoop = 4;

struct Run {
  std::string name;
  double msPerFrame = 0.0;
};

double Milliseconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

}  // namespace

int RunBench(const std::vector<std::string>& args) {
  Arguments options;
  std::string error;
  std::set<std::string> valueOptions = CommonValueOptions();
  valueOptions.insert({"input", "size", "frames", "warmup"});
  if (!options.Parse(args, valueOptions, CommonFlags(), &error)) return Fail(kExitUsage, error);
  Timeline timeline;
  int width = 0, height = 0, frames = 0, warmup = 0;
  if (!ParseTimeline(options, &timeline, &error) || !options.Size("size", 1920, 1080, &width, &height, &error) ||
      !options.Int("frames", 30, 1, &frames, &error) || !options.Int("warmup", 3, 0, &warmup, &error))
    return Fail(kExitUsage, error);
  const bool quiet = options.Has("quiet"), strict = options.Has("strict");
  const std::string input = options.Value("input", "performer");

  PluginSession session;
  if (const int code = session.Open(options.Value("plugin", DefaultPluginPath()), options.Has("wall-clock"), &error))
    return Fail(code, error);
  std::vector<Automation> automations;
  if (!ParseAutomations(options, session.parameters(), &automations, &error)) return Fail(kExitParameter, error);

  int sourceCode = kExitOk;
  std::unique_ptr<FrameSource> source = OpenFrameSource(input, width, height, kInputLoop, &sourceCode, &error);
  if (!source) return Fail(sourceCode, error);
  std::vector<std::vector<uint8_t>> inputs;
  for (int i = 0; i < kInputLoop; ++i) {
    std::vector<uint8_t> frame;
    error.clear();
    if (!source->Next(timeline.ClockAt(i * 3).seconds, &frame, &error)) break;
    inputs.push_back(std::move(frame));
  }
  if (!source->Finish(&error) || inputs.empty()) return Fail(kExitInput, error.empty() ? input + ": no frames" : error);

  FrameHostSize size;
  size.inputWidth = source->width();
  size.inputHeight = source->height();
  size.outputWidth = width;
  size.outputHeight = height;
  if (const int code = session.StartGL(size, &error)) return Fail(code, error);
  CopyPass copy;
  if (!copy.Create(&error)) return Fail(kExitGL, error);
  const FrameHost& host = session.frameHost();
  const FFGLTextureStruct inputTexture = host.InputTexture();

  // Uploads stay outside the timed span: both sides receive the same texture.
  auto upload = [&](int frame) { session.UploadInput(inputs[static_cast<size_t>(frame) % inputs.size()]); };
  auto timeFrames = [&](const std::function<bool(int)>& drawFrame, double* msPerFrame) {
    double total = 0.0;
    for (int frame = 0; frame < warmup + frames; ++frame) {
      upload(frame);
      glFinish();
      const auto start = std::chrono::steady_clock::now();
      if (!drawFrame(frame)) return false;
      glFinish();
      if (frame >= warmup) total += Milliseconds(std::chrono::steady_clock::now() - start);
    }
    *msPerFrame = total / frames;
    return true;
  };

  Run copyRun{"copy pass"};
  timeFrames([&](int) { host.BindOutput(); copy.Draw(inputTexture); return true; }, &copyRun.msPerFrame);

  std::vector<std::pair<std::string, std::vector<Automation>>> sets = {{"plugin, default parameters", {}}};
  if (!automations.empty()) {
    std::string name = "plugin,";
    for (const char* option : {"set", "ramp", "per-bar"})
      for (const std::string& text : options.Values(option)) name += " " + text;
    sets.push_back({name, automations});
  }
  std::vector<Run> pluginRuns;
  for (const auto& [name, values] : sets) {
    if (const int code = session.Instantiate(ParameterValuesAt(session.parameters(), values, 0.0, timeline.BarAt(0)), &error))
      return Fail(code, error);
    Run run{name};
    int failedFrame = -1;
    const bool ok = timeFrames([&](int frame) {
      if (session.SetParameters(ParameterValuesAt(session.parameters(), values, static_cast<double>(frame) / (warmup + frames),
                                                  timeline.BarAt(frame)), &error) != kExitOk) return false;
      // Warm-up frames run with every check; timed frames only draw.
      const bool ok = frame < warmup ? session.ProcessFrame(frame, timeline.ClockAt(frame), {}, nullptr, &error) == kExitOk
                                     : session.ProcessFrameUnchecked(timeline.ClockAt(frame));
      if (!ok) failedFrame = frame;
      return ok;
    }, &run.msPerFrame);
    if (!ok) return Fail(failedFrame >= 0 ? kExitPlugin : kExitParameter,
                         error.empty() ? "the plugin failed frame " + std::to_string(failedFrame) : error);
    pluginRuns.push_back(run);
    session.Deinstantiate();
  }
  copy.Destroy();

  std::printf("bench: %s at %dx%d, %d frames after %d warm-up, glFinish timing\n", session.identity().name.c_str(), width,
              height, frames, warmup);
  std::printf("gl: %s\n", session.GLDescription().c_str());
  std::printf("%-40s %10.2f ms/frame\n", copyRun.name.c_str(), copyRun.msPerFrame);
  for (const Run& run : pluginRuns)
    std::printf("%-40s %10.2f ms/frame   ratio %.1f\n", run.name.c_str(), run.msPerFrame,
                copyRun.msPerFrame > 0.0 ? run.msPerFrame / copyRun.msPerFrame : 0.0);
  std::fflush(stdout);
  return FinishSession(&session, strict, quiet);
}

}  // namespace vyr::host::cli
