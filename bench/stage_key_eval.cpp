// How well "Vyr Person Key" keys performers on stage-like frames (tests/support/stage_scenes.h),
// for each of its models, through the built plugin driven as a host drives it: intersection
// over union of the matte at 0.5 with the pasted outlines on every still frame (each held a
// few frames first, as a camera holds a scene) and the part of the frame keyed on empty
// ones; then the moving clip frame by frame, the frames the key takes to come back after
// the person returns, and how much the matte's outline moves on a person standing still.
// With --write DIR the frames and truths go to DIR/stills, DIR/clip and DIR/truth as PNG
// (vyr-host renders them with --input DIR/clip); --write-only DIR writes them and stops.
// Usage: vyr_stage_key_eval PLUGIN [--size WxH] [--clip-frames N] [--write DIR | --write-only DIR]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "host/cli/plugin_session.h"
#include "host/core/png_io.h"
#include "tests/support/stage_scenes.h"

namespace {

using vyr::test::StageFrame;

// Frames each still is shown before it is measured: tracks and smoothing settle.
constexpr int kHoldFrames = 6;

struct Score {
  double overlap = 0;  // intersection over union; for an empty frame, the part keyed
  double centreX = 0, centreY = 0, left = 0, right = 0;  // of the keyed pixels
};

Score Measure(const std::vector<float>& output, const StageFrame& frame) {
  Score score;
  long both = 0, either = 0, keyed = 0;
  double sumX = 0, sumY = 0;
  int left = frame.width, right = -1;
  for (int y = 0; y < frame.height; ++y) {
    for (int x = 0; x < frame.width; ++x) {
      const size_t i = size_t(y) * size_t(frame.width) + size_t(x);
      // The matte view: grey is the matte.
      const bool key = output[i * 4] > 0.5f;
      const bool truth = frame.truth[i] != 0;
      keyed += key;
      both += key && truth;
      either += key || truth;
      if (key) sumX += x, sumY += y, left = std::min(left, x), right = std::max(right, x);
    }
  }
  score.overlap = frame.people > 0 ? double(both) / double(std::max(either, 1L)) : double(keyed) / double(frame.truth.size());
  if (keyed > 0) score.centreX = sumX / double(keyed), score.centreY = sumY / double(keyed);
  score.left = left, score.right = right;
  return score;
}

bool WritePngs(const std::string& folder, const std::vector<StageFrame>& frames, bool truth) {
  std::filesystem::create_directories(folder);
  for (const StageFrame& frame : frames) {
    vyr::host::Image image{frame.width, frame.height, {}};
    if (truth) {
      for (uint8_t t : frame.truth) image.rgba.insert(image.rgba.end(), {uint8_t(t * 255), uint8_t(t * 255), uint8_t(t * 255), 255});
    } else {
      image.rgba = frame.rgba;
    }
    std::string error;
    if (!vyr::host::WritePng(folder + "/" + frame.name + ".png", image, &error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return false;
    }
  }
  return true;
}

double Deviation(const std::vector<double>& values) {
  double mean = 0, sum = 0;
  for (double v : values) mean += v / double(values.size());
  for (double v : values) sum += (v - mean) * (v - mean);
  return values.empty() ? 0.0 : std::sqrt(sum / double(values.size()));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s PLUGIN [--size WxH] [--clip-frames N] [--write DIR | --write-only DIR]\n", argv[0]);
    return 2;
  }
  const std::string pluginPath = argv[1];
  int width = 1280, height = 720, clipFrames = 96;
  std::string writeTo;
  bool writeOnly = false;
  for (int i = 2; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--size")) std::sscanf(argv[i + 1], "%dx%d", &width, &height);
    if (!std::strcmp(argv[i], "--clip-frames")) clipFrames = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "--write")) writeTo = argv[i + 1];
    if (!std::strcmp(argv[i], "--write-only")) writeTo = argv[i + 1], writeOnly = true;
  }
  std::string error;
  std::vector<StageFrame> stills;
  vyr::test::StageClip clip;
  if (!vyr::test::StageStillFrames(width, height, &stills, &error) ||
      !vyr::test::StageClipFrames(width, height, clipFrames, &clip, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 5;
  }
  if (!writeTo.empty()) {
    if (!WritePngs(writeTo + "/stills", stills, false) || !WritePngs(writeTo + "/clip", clip.frames, false) ||
        !WritePngs(writeTo + "/truth", stills, true) || !WritePngs(writeTo + "/truth", clip.frames, true)) {
      return 6;
    }
    if (writeOnly) return 0;
  }

  vyr::host::cli::PluginSession session;
  if (int code = session.Open(pluginPath, false, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return code;
  }
  vyr::host::FrameHostSize size;
  size.inputWidth = size.outputWidth = width;
  size.inputHeight = size.outputHeight = height;
  if (int code = session.StartGL(size, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return code;
  }
  std::vector<float> values;
  int modelIndex = -1, viewIndex = -1;
  for (const vyr::host::ParameterInfo& p : session.parameters()) {
    values.push_back(p.defaultValue);
    if (p.name == "Model") modelIndex = int(p.index);
    if (p.name == "View") viewIndex = int(p.index);
  }
  if (modelIndex < 0 || viewIndex < 0) {
    std::fprintf(stderr, "%s has no Model or View parameter\n", pluginPath.c_str());
    return 4;
  }
  values[size_t(viewIndex)] = session.parameters()[size_t(viewIndex)].elements[1].value;  // "Matte"

  int frameNumber = 0;
  vyr::host::cli::HostClock clock;
  std::vector<float> output;
  auto show = [&](const StageFrame& frame) {
    clock.seconds = double(frameNumber) / 30.0;
    return session.ProcessFrame(frameNumber++, clock, frame.rgba, &output, &error) == 0;
  };

  std::printf("%dx%d, intersection over union at 0.5 (empty frames: part of the frame keyed)\n", width, height);
  for (const vyr::host::OptionElement& model : session.parameters()[size_t(modelIndex)].elements) {
    values[size_t(modelIndex)] = model.value;
    double sum = 0, lowest = 1;
    int people = 0;
    std::printf("\nModel \"%s\"\n", model.name.c_str());
    for (const StageFrame& frame : stills) {
      if (session.Instantiate(values, &error)) break;
      bool ok = true;
      for (int k = 0; k < kHoldFrames && ok; ++k) ok = show(frame);
      session.Deinstantiate();
      if (!ok) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 3;
      }
      const Score score = Measure(output, frame);
      if (frame.people > 0) {
        sum += score.overlap, lowest = std::min(lowest, score.overlap), ++people;
        std::printf("  %-24s %.2f\n", frame.name.c_str(), score.overlap);
      } else {
        std::printf("  %-24s %.1f %% keyed\n", frame.name.c_str(), 100.0 * score.overlap);
      }
    }
    std::printf("  mean over the %d frames with people %.2f, lowest %.2f\n", people, sum / std::max(people, 1), lowest);

    if (session.Instantiate(values, &error)) break;
    std::vector<double> overlaps, stillCentres, stillEdges;
    int back = -1;
    double keyedWhileGone = 0;
    for (int i = 0; i < int(clip.frames.size()); ++i) {
      if (!show(clip.frames[size_t(i)])) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 3;
      }
      const Score score = Measure(output, clip.frames[size_t(i)]);
      overlaps.push_back(score.overlap);
      if (i >= clip.leaveAt && i < clip.returnAt) keyedWhileGone = std::max(keyedWhileGone, score.overlap);
      if (i >= clip.returnAt && back < 0 && score.overlap >= 0.5) back = i - clip.returnAt;
      if (i >= clip.stillFrom + 2) stillCentres.push_back(score.centreX), stillEdges.push_back(score.right);
    }
    session.Deinstantiate();
    std::printf("  clip, %d frames:", int(clip.frames.size()));
    for (size_t i = 0; i < overlaps.size(); ++i) std::printf("%s%.2f", i % 16 == 0 ? "\n   " : " ", overlaps[i]);
    double clipSum = 0;
    int clipPeople = 0;
    for (size_t i = 0; i < overlaps.size(); ++i) {
      if (clip.frames[i].people > 0) clipSum += overlaps[i], ++clipPeople;
    }
    std::printf("\n  clip mean with the person %.2f; at most %.1f %% keyed while gone; back at 0.5 after %d frames;\n",
                clipSum / std::max(clipPeople, 1), 100.0 * keyedWhileGone, back);
    std::printf("  standing still: matte centre moves %.2f px, its right edge %.2f px (standard deviation)\n",
                Deviation(stillCentres), Deviation(stillEdges));
  }
  session.Close();
  return 0;
}
