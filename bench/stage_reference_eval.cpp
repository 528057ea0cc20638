// The stage mode's pipeline (detection, tracks, crops, warp back, settling: the GPU passes of
// personkey/stage) on the stage-like frames, with the pose models run by the CPU reference in
// place of the GPU runner: intersection over union at 0.5 of the tracker's matte (before the
// key's edge refinement) with the pasted outlines, per still frame (each shown a few frames,
// as a camera holds a scene) and over the moving clip; the frames a lost track takes to come
// back; the crop's jitter on a person standing still. Tracks are seeded by the detector and
// the "Full Body" selfie answer's blobs, or with --seeds detector by the detector alone.
// Slow: the reference takes about a second a run.
// Usage: vyr_stage_reference_eval lite|full [--size WxH] [--hold N] [--performers N] [--clip-frames N]
//                                 [--seeds detector|both]
#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/core/headless_gl_context.h"
#include "kit/ffglex/FFGLObject.h"
#include "kit/ffglex/FFGLScopedBindings.h"
#include "kit/ffglex/FFGLScreenQuad.h"
#include "personkey/stage/stage_track_state.h"
#include "personkey/stage/stage_tracker.h"
#include "tests/support/stage_reference_network.h"
#include "tests/support/stage_scenes.h"

namespace {

using vyr::personkey::stage::StageTracker;
using vyr::test::StageFrame;

// Top row first in, GL's bottom row first in the texture.
void Upload(GLuint texture, const StageFrame& frame) {
  std::vector<uint8_t> flipped(frame.rgba.size());
  const size_t row = size_t(frame.width) * 4;
  for (int y = 0; y < frame.height; ++y) {
    std::copy_n(&frame.rgba[size_t(y) * row], row, &flipped[size_t(frame.height - 1 - y) * row]);
  }
  ffglex::Scoped2DTextureBinding bind(texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, frame.width, frame.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}

std::vector<float> ReadTexture(GLuint texture, int width, int height) {
  std::vector<float> values(size_t(width) * size_t(height) * 4);
  ffglex::Scoped2DTextureBinding bind(texture);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, values.data());
  return values;
}

// Intersection over union at 0.5 of the grid matte, sampled at each frame pixel, with the
// truth; the keyed part of the frame when it holds nobody.
double Overlap(const std::vector<float>& matte, int gridW, int gridH, const StageFrame& frame) {
  long both = 0, either = 0, keyed = 0;
  for (int y = 0; y < frame.height; ++y) {
    for (int x = 0; x < frame.width; ++x) {
      const int gx = std::min(gridW - 1, x * gridW / frame.width);
      const int gy = std::min(gridH - 1, (frame.height - 1 - y) * gridH / frame.height);  // grid rows run up
      const bool key = matte[(size_t(gy) * size_t(gridW) + size_t(gx)) * 4] > 0.5f;
      const bool truth = frame.truth[size_t(y) * size_t(frame.width) + size_t(x)] != 0;
      keyed += key, both += key && truth, either += key || truth;
    }
  }
  return frame.people > 0 ? double(both) / double(std::max(either, 1L)) : double(keyed) / double(frame.truth.size());
}

double Deviation(const std::vector<double>& values) {
  double mean = 0, sum = 0;
  for (double v : values) mean += v / double(values.size());
  for (double v : values) sum += (v - mean) * (v - mean);
  return values.empty() ? 0.0 : std::sqrt(sum / double(values.size()));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || (std::strcmp(argv[1], "lite") && std::strcmp(argv[1], "full"))) {
    std::fprintf(stderr, "usage: %s lite|full [--size WxH] [--hold N] [--performers N] [--clip-frames N]\n", argv[0]);
    return 2;
  }
  const bool full = !std::strcmp(argv[1], "full");
  int width = 640, height = 360, hold = 8, performers = 2, clipFrames = 48;
  bool blobSeeds = true;
  for (int i = 2; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--size")) std::sscanf(argv[i + 1], "%dx%d", &width, &height);
    if (!std::strcmp(argv[i], "--hold")) hold = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "--performers")) performers = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "--clip-frames")) clipFrames = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "--seeds")) blobSeeds = std::strcmp(argv[i + 1], "detector") != 0;
  }
  std::string error;
  std::vector<StageFrame> stills;
  vyr::test::StageClip clip;
  if (!vyr::test::StageStillFrames(width, height, &stills, &error) ||
      (clipFrames > 0 && !vyr::test::StageClipFrames(width, height, clipFrames, &clip, &error))) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 5;
  }
  vyr::host::HeadlessGLContext context;
  if (!context.Create(&error)) {
    std::fprintf(stderr, "no GL context: %s\n", error.c_str());
    return 1;
  }
  int status = 0;
  {
    vyr::test::ReferenceStageNetwork detector, landmarks;
    vyr::test::ReferenceWholeFrameMatte selfie;
    ffglex::FFGLScreenQuad quad;
    StageTracker tracker;
    if (!detector.Create(vyr::network::PoseModel::Detector, &error) ||
        !landmarks.Create(full ? vyr::network::PoseModel::LandmarkFull : vyr::network::PoseModel::LandmarkLite, &error) ||
        !selfie.Create(vyr::network::PersonModel::FullBody, &error) || !quad.Initialise() || !tracker.Init()) {
      std::fprintf(stderr, "setup: %s\n", error.c_str());
      return 1;
    }
    ffglex::GLTexture picture = ffglex::GLTexture::Make();
    auto run = [&](const StageFrame& frame) {
      Upload(picture.Name(), frame);
      StageTracker::Frame f;
      f.picture.texture = picture.Name();
      f.picture.halfTexel[0] = 0.5f / float(width);
      f.picture.halfTexel[1] = 0.5f / float(height);
      f.picture.aspect = float(width) / float(height);
      f.performers = performers;
      const GLuint matte = tracker.Run(quad, f, detector, landmarks, blobSeeds ? &selfie : nullptr);
      return matte ? ReadTexture(matte, tracker.GridWidth(), tracker.GridHeight()) : std::vector<float>();
    };
    std::printf("stage pipeline, %s landmark model by the CPU reference, %dx%d, %d performers, each still shown %d frames, "
                "seeds from %s\n", full ? "full" : "lite", width, height, performers, hold,
                blobSeeds ? "the detector and the selfie answer's blobs" : "the detector");
    double sum = 0, lowest = 1;
    int people = 0;
    for (const StageFrame& frame : stills) {
      tracker.Restart();
      std::vector<float> matte;
      for (int k = 0; k < hold; ++k) matte = run(frame);
      if (matte.empty()) {
        status = 3;
        break;
      }
      const double overlap = Overlap(matte, tracker.GridWidth(), tracker.GridHeight(), frame);
      if (frame.people > 0) {
        sum += overlap, lowest = std::min(lowest, overlap), ++people;
        std::printf("  %-24s %.2f\n", frame.name.c_str(), overlap);
      } else {
        std::printf("  %-24s %.1f %% keyed\n", frame.name.c_str(), 100.0 * overlap);
      }
      std::fflush(stdout);
    }
    std::printf("  mean over the %d frames with people %.2f, lowest %.2f\n", people, sum / std::max(people, 1), lowest);

    if (!clip.frames.empty() && status == 0) {
      tracker.Restart();
      std::vector<double> overlaps, centreX, centreY, sides;
      int back = -1;
      for (int i = 0; i < int(clip.frames.size()); ++i) {
        const std::vector<float> matte = run(clip.frames[size_t(i)]);
        overlaps.push_back(Overlap(matte, tracker.GridWidth(), tracker.GridHeight(), clip.frames[size_t(i)]));
        if (i >= clip.returnAt && back < 0 && clip.frames[size_t(i)].people > 0 && overlaps.back() >= 0.5) back = i - clip.returnAt;
        if (i >= clip.stillFrom + 3) {
          // Slot 0's crop, in frame pixels.
          const std::vector<float> state =
              ReadTexture(tracker.TrackState(), vyr::personkey::stage::kTrackFields, vyr::personkey::stage::kTrackSlots);
          centreX.push_back(state[0] * float(height)), centreY.push_back(state[1] * float(height)), sides.push_back(state[2] * float(height));
        }
      }
      std::printf("  clip, %d frames (gone from %d, back at %d, still from %d):", int(overlaps.size()), clip.leaveAt,
                  clip.returnAt, clip.stillFrom);
      double clipSum = 0;
      int withPerson = 0;
      for (size_t i = 0; i < overlaps.size(); ++i) {
        std::printf("%s%.2f", i % 16 == 0 ? "\n   " : " ", overlaps[i]);
        if (clip.frames[i].people > 0) clipSum += overlaps[i], ++withPerson;
      }
      std::printf("\n  clip mean with the person %.2f; keyed again at 0.5 %d frames after the return\n",
                  clipSum / std::max(withPerson, 1), back);
      std::printf("  standing still: crop centre jitter %.2f px across, %.2f px down, side %.2f px (standard deviation)\n",
                  Deviation(centreX), Deviation(centreY), Deviation(sides));
    }
    std::printf("  detector runs %d, landmark runs %d\n", detector.Runs(), landmarks.Runs());
    tracker.Clean();
    quad.Release();
  }
  context.Destroy();
  return status;
}
