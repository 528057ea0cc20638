/*
 * Implements the render command. It drives a chain of plugins over frames from the performer, a
 * PNG folder or a video, and writes the last plugin's output as numbered PNGs, a video, or both.
 * Setup runs in a fixed order: options and timeline, the chain, the frame source, the output
 * folder, then GL start and instantiation of each plugin in chain order, and last the video
 * writer. Each frame takes its clock from the timeline, pulls one input frame, sets every plugin's
 * parameters for that frame and processes the chain front to back. The run ends by finishing the
 * source, closing the video and calling FinishChain.
 */
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/cli/command_common.h"
#include "host/cli/commands.h"
#include "host/cli/exit_codes.h"
#include "host/cli/frame_source.h"
#include "host/cli/progress.h"
#include "host/cli/video_io.h"
#include "host/core/output_check.h"
#include "host/core/png_io.h"

namespace vyr::host::cli {

namespace {

// Frame count for the performer when neither --frames nor the input gives one, which is three
// seconds at the default 30 fps.
constexpr int kPerformerFrames = 90;

// Creates the folder and its parents.
bool MakeFolders(const std::string& path, std::string* error) {
  // The search starts at index 1 so a leading slash does not give an empty prefix. "out/png/a"
  // makes "out", then "out/png", then "out/png/a"; for "/tmp/x" the first prefix is "/tmp".
  for (size_t slash = path.find('/', 1); ; slash = path.find('/', slash + 1)) {
    const std::string part = slash == std::string::npos ? path : path.substr(0, slash);
    // EEXIST is accepted so existing parents, or an existing target folder, are not errors.
    if (!part.empty() && mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) {
      *error = part + ": cannot create the folder (" + std::strerror(errno) + ")";
      return false;
    }
    if (slash == std::string::npos) break;
  }
  struct stat info;
  // A plain file with the same name also gives EEXIST, so this stat confirms the path really is a
  // directory.
  if (stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    *error = path + ": not a folder";
    return false;
  }
  return true;
}

// Zero-padded to five digits so names sort in frame order, e.g. frame 7 gives "/frame_00007.png".
// PngFolderSource reads a folder in this same sorted order.
std::string FramePath(const std::string& folder, int frame) {
  char name[32];
  std::snprintf(name, sizeof name, "/frame_%05d.png", frame);
  return folder + name;
}

}  // namespace

int RunRender(const std::vector<std::string>& args) {
  Arguments options;
  std::string error;
  std::set<std::string> valueOptions = CommonValueOptions();
  // Render's own options are added to the ones every driving command shares.
  valueOptions.insert({"input", "png", "video", "size", "frames"});
  if (!options.Parse(args, valueOptions, CommonFlags(), &error)) return Fail(kExitUsage, error);
  Timeline timeline;
  int frames = 0, width = 0, height = 0;
  // --frames defaults to 0, meaning not given, and is settled after the source is opened. The
  // output size defaults to 1280x720.
  if (!ParseTimeline(options, &timeline, &error) || !options.Int("frames", 0, 1, &frames, &error) ||
      !options.Size("size", 1280, 720, &width, &height, &error))
    return Fail(kExitUsage, error);
  const std::string pngFolder = options.Value("png"), videoPath = options.Value("video");
  // At least one output is required; when both are given they receive the same frames.
  if (pngFolder.empty() && videoPath.empty()) return Fail(kExitUsage, "render needs --png FOLDER and/or --video FILE");
  const bool quiet = options.Has("quiet"), strict = options.Has("strict");
  const std::string input = options.Value("input", "performer");
  // ffmpeg is checked before any plugin is opened, so a missing ffmpeg fails early with its own
  // exit code.
  if (!videoPath.empty()) {
    const std::string missing = MissingFfmpegMessage();
    if (!missing.empty()) return Fail(kExitNoFfmpeg, missing);
  }

  PluginChain chain;
  if (const int code = OpenChain(options, &chain, &error)) return Fail(code, error);

  int sourceCode = kExitOk;
  std::unique_ptr<FrameSource> source = OpenFrameSource(input, width, height, frames, &sourceCode, &error);
  if (!source) return Fail(sourceCode, error);
  // A PNG folder or video sets the output size unless --size is given. The performer is always
  // drawn at the requested size.
  if (!IsPerformerInput(input) && !options.Has("size")) {
    width = source->width();
    height = source->height();
  }
  // --frames wins. Otherwise a PNG folder's image count is used, or 90 for the performer; a video
  // reports 0 and is read to its end.
  if (frames == 0) frames = source->frameCount() > 0 ? source->frameCount() : (IsPerformerInput(input) ? kPerformerFrames : 0);

  // The folder is created before GL starts, so an unusable path fails before any plugin work.
  if (!pngFolder.empty() && !MakeFolders(pngFolder, &error)) return Fail(kExitOutput, error);
  for (size_t i = 0; i < chain.sessions.size(); ++i) {
    PluginSession& session = *chain.sessions[i];
    const PluginSession* previous = i > 0 ? chain.sessions[i - 1].get() : nullptr;
    // The first plugin gets the source's size as its input. Each later plugin takes the previous
    // plugin's output as input, so both of its sizes are the output size. previous is passed to
    // StartGL because the first plugin holds the context.
    const FrameHostSize size =
        previous ? FrameSizes(width, height, width, height) : FrameSizes(source->width(), source->height(), width, height);
    if (const int code = session.StartGL(size, &error, previous)) return Fail(code, error);
    const std::vector<Automation>& automations = chain.automations[i];
    // Instances start with the values at ramp position 0 and bar 0, the same values frame 0 then
    // sets.
    if (const int code = session.Instantiate(ParameterValuesAt(session.parameters(), automations, 0.0, timeline.BarAt(0)), &error))
      return Fail(code, error);
  }
  VideoWriter video;
  if (!videoPath.empty() && !video.Open(videoPath, width, height, timeline.rate, &error)) return Fail(kExitOutput, error);

  Progress progress("frames", frames, quiet);
  std::vector<uint8_t> inputFrame;
  std::vector<float> output;
  int rendered = 0;
  // frames 0 means a video of unknown length: read to its end.
  for (int frame = 0; frames == 0 || frame < frames; ++frame) {
    const HostClock clock = timeline.ClockAt(frame);
    error.clear();
    // A false return with no error marks the end of the input; a false return with an error is a
    // read failure.
    if (!source->Next(clock.seconds, &inputFrame, &error)) {
      if (!error.empty()) return Fail(kExitInput, error);
      break;
    }
    // One ramp position per frame is shared by every plugin of the chain.
    const double along = RampProgress(frame, frames);
    for (size_t i = 0; i < chain.sessions.size(); ++i) {
      PluginSession& session = *chain.sessions[i];
      const bool first = i == 0, last = i + 1 == chain.sessions.size();
      const std::vector<Automation>& automations = chain.automations[i];
      if (const int code = session.SetParameters(ParameterValuesAt(session.parameters(), automations, along, timeline.BarAt(frame)), &error))
        return Fail(code, error);
      // Only the first plugin gets the source frame, and only the last one reads its output back.
      // The plugins in between get an empty input and no output buffer.
      if (const int code = session.ProcessFrame(frame, clock, first ? inputFrame : std::vector<uint8_t>(),
                                                last ? &output : nullptr, &error))
        return Fail(code, error);
    }
    if (!pngFolder.empty()) {
      // The PNG is written from ToStraightRGBA8 and the video from ToRGBA8, so the two outputs use
      // different conversions of the same float output.
      Image image{width, height, ToStraightRGBA8(output)};
      if (!WritePng(FramePath(pngFolder, frame), image, &error)) return Fail(kExitOutput, error);
    }
    if (!videoPath.empty() && !video.WriteFrame(ToRGBA8(output))) break;  // Close says why
    progress.Update(++rendered);
  }
  progress.Done();
  // The source is finished before the video is closed, so an input error is reported before an
  // output error.
  if (!source->Finish(&error)) return Fail(kExitInput, error);
  if (!videoPath.empty() && !video.Close(&error)) return Fail(kExitOutput, error);
  // This check comes after the video is closed, so an empty input, e.g. a video with no frames,
  // still closes its output before failing.
  if (rendered == 0) return Fail(kExitInput, input + ": no frames to render");
  if (!quiet) {
    std::string names;
    for (const auto& session : chain.sessions) names += (names.empty() ? "" : " -> ") + session->identity().name;
    std::fprintf(stderr, "rendered %d frame%s at %dx%d through %s", rendered, rendered == 1 ? "" : "s", width, height,
                 names.c_str());
    if (!pngFolder.empty()) std::fprintf(stderr, " -> %s/", pngFolder.c_str());
    if (!videoPath.empty()) std::fprintf(stderr, " -> %s", videoPath.c_str());
    std::fprintf(stderr, "\n");
  }
  // The chain's result sets the exit code: with --strict, violations on any plugin fail the run.
  return FinishChain(&chain, strict, quiet);
}

}  // namespace vyr::host::cli
