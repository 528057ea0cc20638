/*
 * Implements the sheet command. It renders one plugin and lays selected output frames into a
 * contact sheet PNG. In strip mode a single run shows every --every-th frame. With --sweep NAME
 * there is one run per swept value, and each run shows frame --at-frame. Every run reopens the
 * input and instantiates the plugin afresh, so all runs start from the same state, while GL is
 * started only once from sizes probed on a throwaway source. The cells collect the read-back
 * output with a label, and ComposeContactSheet draws them under a title.
 */
#include <cmath>
#include <cstdio>
#include <sstream>

#include "host/cli/command_common.h"
#include "host/cli/commands.h"
#include "host/cli/contact_sheet.h"
#include "host/cli/exit_codes.h"
#include "host/cli/frame_source.h"
#include "host/cli/progress.h"
#include "host/core/output_check.h"

namespace vyr::host::cli {

namespace {

constexpr int kSweepSteps = 5;  // values across a range when none are given

// Two fixed decimals followed by "s", e.g. 1.5 gives "1.50s".
std::string Seconds(double seconds) {
  std::ostringstream text;
  text.precision(2);
  text << std::fixed << seconds << "s";
  return text.str();
}

// The values a sweep shows: given ones, else every option, else evenly across the range.
bool SweepValues(const ParameterInfo& parameter, const std::string& given, std::vector<float>* values,
                 std::string* error) {
  // Given values reuse the --per-bar parser by building "name=values", so --values has the same
  // syntax as a per-bar list.
  if (!given.empty()) {
    Automation automation;
    if (!ParseAutomation({parameter}, Automation::Kind::kPerBar, parameter.name + "=" + given, &automation, error))
      return false;
    *values = automation.values;
    return true;
  }
  // An option parameter sweeps each of its options in the order the plugin lists them.
  if (!parameter.elements.empty()) {
    for (const OptionElement& element : parameter.elements) values->push_back(element.value);
    return true;
  }
  if (parameter.IsText()) {
    *error = "parameter \"" + parameter.name + "\" takes text and cannot be swept";
    return false;
  }
  // The values are evenly spaced and include both ends: with min 0 and max 1 the five values are
  // 0, 0.25, 0.5, 0.75 and 1.
  for (int i = 0; i < kSweepSteps; ++i)
    values->push_back(parameter.min + (parameter.max - parameter.min) * static_cast<float>(i) / (kSweepSteps - 1));
  return true;
}

}  // namespace

int RunSheet(const std::vector<std::string>& args) {
  Arguments options;
  std::string error;
  std::set<std::string> valueOptions = CommonValueOptions();
  valueOptions.insert({"input", "out", "cell-size", "cells", "every", "columns", "sweep", "values", "at-frame"});
  if (!options.Parse(args, valueOptions, CommonFlags(), &error)) return Fail(kExitUsage, error);
  Timeline timeline;
  int cellWidth = 0, cellHeight = 0, cells = 0, every = 0, columns = 0, atFrame = 0;
  // The defaults are 320x180 cells, six cells every 15 frames, columns 0 (one row) and frame 45
  // for a sweep.
  if (!ParseTimeline(options, &timeline, &error) || !options.Size("cell-size", 320, 180, &cellWidth, &cellHeight, &error) ||
      !options.Int("cells", 6, 1, &cells, &error) || !options.Int("every", 15, 1, &every, &error) ||
      !options.Int("columns", 0, 0, &columns, &error) || !options.Int("at-frame", 45, 0, &atFrame, &error))
    return Fail(kExitUsage, error);
  const std::string outPath = options.Value("out");
  if (outPath.empty()) return Fail(kExitUsage, "sheet needs --out FILE.png");
  const bool quiet = options.Has("quiet"), strict = options.Has("strict");
  const std::string input = options.Value("input", "performer");
  const bool sweep = options.Has("sweep");
  // --values only applies to a sweep, so giving it alone is a usage error.
  if (options.Has("values") && !sweep) return Fail(kExitUsage, "--values belongs to --sweep NAME");

  PluginSession session;
  std::vector<Automation> automations;
  if (const int code = OpenSession(options, &session, &automations, &error)) return Fail(code, error);
  const ParameterInfo* swept = nullptr;
  std::vector<float> sweepValues;
  if (sweep) {
    // An unknown sweep name is a parameter error, with a message built from the plugin's parameter
    // table.
    swept = FindParameter(session.parameters(), options.Value("sweep"));
    if (!swept) return Fail(kExitParameter, UnknownParameterMessage(session.parameters(), options.Value("sweep")));
    if (!SweepValues(*swept, options.Value("values"), &sweepValues, &error)) return Fail(kExitParameter, error);
  }

  // A strip shows frames every, 2 every, ...; a sweep renders up to at-frame per value.
  const int framesPerRun = sweep ? atFrame + 1 : cells * every + 1;
  // A strip is one run, and a sweep is one run per value. With the defaults a strip renders 6*15+1
  // = 91 frames and shows frames 15, 30, ..., 90, while a sweep renders 46 frames per value and
  // shows frame 45.
  const int runs = sweep ? static_cast<int>(sweepValues.size()) : 1;
  int sourceCode = kExitOk;
  // This source is opened only to learn the input size for FrameSizes and is released at once;
  // each run opens its own source.
  std::unique_ptr<FrameSource> probe = OpenFrameSource(input, cellWidth, cellHeight, framesPerRun, &sourceCode, &error);
  if (!probe) return Fail(sourceCode, error);
  const FrameHostSize size = FrameSizes(probe->width(), probe->height(), cellWidth, cellHeight);
  probe.reset();
  // GL starts once for all runs; only the instance is recreated for each run.
  if (const int code = session.StartGL(size, &error)) return Fail(code, error);

  std::vector<SheetCell> sheetCells;
  // Progress counts every rendered frame across all runs, whether shown or not.
  Progress progress("frames", framesPerRun * runs, quiet);
  std::vector<uint8_t> inputFrame;
  std::vector<float> output;
  int done = 0;
  for (int run = 0; run < runs; ++run) {
    // Every run starts from the first input frame, with a fresh instance (empty memories).
    std::unique_ptr<FrameSource> source = OpenFrameSource(input, cellWidth, cellHeight, framesPerRun, &sourceCode, &error);
    if (!source) return Fail(sourceCode, error);
    // Builds the automation values for a frame, then pins the swept parameter to this run's value,
    // which overrides any ramp or per-bar list on it.
    auto valuesAt = [&](int frame) {
      std::vector<float> values = ParameterValuesAt(session.parameters(), automations,
                                                    RampProgress(frame, framesPerRun), timeline.BarAt(frame));
      if (swept) values[swept->index] = sweepValues[static_cast<size_t>(run)];
      return values;
    };
    if (const int code = session.Instantiate(valuesAt(0), &error)) return Fail(code, error);
    int frame = 0;
    for (; frame < framesPerRun; ++frame) {
      const HostClock clock = timeline.ClockAt(frame);
      error.clear();
      if (!source->Next(clock.seconds, &inputFrame, &error)) {
        if (!error.empty()) return Fail(kExitInput, error);
        break;
      }
      if (const int code = session.SetParameters(valuesAt(frame), &error)) return Fail(code, error);
      // Frame 0 is never shown in a strip, so the cells start at frame every. Only shown frames
      // are read back.
      const bool shown = sweep ? frame == atFrame : frame > 0 && frame % every == 0;
      if (const int code = session.ProcessFrame(frame, clock, inputFrame, shown ? &output : nullptr, &error))
        return Fail(code, error);
      progress.Update(++done);
      if (!shown) continue;
      // Sweep cells are labelled with the swept value, and strip cells with the frame number and
      // host seconds.
      std::string label = sweep ? swept->name + " = " + FormatParameterValue(*swept, sweepValues[static_cast<size_t>(run)])
                                : "frame " + std::to_string(frame) + "  " + Seconds(clock.seconds);
      sheetCells.push_back({ToRGBA8(output), label});
    }
    if (!source->Finish(&error)) return Fail(kExitInput, error);
    // After a full run frame equals framesPerRun, which is atFrame + 1. So frame <= atFrame only
    // when the input ran out before the sweep's frame.
    if (sweep && frame <= atFrame)
      return Fail(kExitInput, input + ": has " + std::to_string(frame) + " frames, the sweep shows frame " +
                                  std::to_string(atFrame) + " (see --at-frame)");
  }
  progress.Done();
  // A strip whose input ends before frame every produces no cell at all.
  if (sheetCells.empty()) return Fail(kExitInput, input + ": too few frames for one cell (see --every)");

  std::string title = session.identity().name + ": ";
  title += sweep ? swept->name + " sweep at frame " + std::to_string(atFrame) + " (" +
                       Seconds(timeline.ClockAt(atFrame).seconds) + ")"
                 : "frames every " + std::to_string(every) + " at " + std::to_string(static_cast<int>(timeline.rate)) + " fps";
  title += ", " + std::string(IsPerformerInput(input) ? "performer" : "input " + input);
  const Image sheet = ComposeContactSheet(title, sheetCells, cellWidth, cellHeight, columns);
  if (!WritePng(outPath, sheet, &error)) return Fail(kExitOutput, error);
  if (!quiet) std::fprintf(stderr, "contact sheet of %zu frames -> %s\n", sheetCells.size(), outPath.c_str());
  // The --strict flag decides whether violations fail the command.
  return FinishSession(&session, strict, quiet);
}

}  // namespace vyr::host::cli
