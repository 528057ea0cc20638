// Milliseconds of the stage mode's own passes per frame (the networks stand in, answering
// at once), against a plain copy of a 1920x1080 RGBA8 frame in the same run, for pictures of
// 1920x1080 and 3840x2160: a steady frame with one tracked performer (crop, matte union,
// track update, settle, the state read), a steady frame with four, and a frame that runs
// the detector's passes (its input, the candidates, the seeding). Add the networks' own
// figures (vyr_person_network_bench) for a frame's whole cost.
// Usage: vyr_stage_tracker_bench [frames]
#include <GL/glew.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/gpu/render_target.h"
#include "host/core/copy_pass.h"
#include "host/core/headless_gl_context.h"
#include "kit/ffglex/FFGLObject.h"
#include "kit/ffglex/FFGLScopedBindings.h"
#include "kit/ffglex/FFGLScreenQuad.h"
#include "personkey/stage/detector_decoding.h"
#include "personkey/stage/landmark_outputs.h"
#include "personkey/stage/stage_tracker.h"
#include "tests/support/stage_tensor_textures.h"

namespace {

using namespace vyr::personkey::stage;
using Clock = std::chrono::steady_clock;

// A network whose answer is fixed and costs nothing.
class FixedAnswer : public StageNetwork {
 public:
  // The input tensor is a zero-filled square of `size` texels with four channels, and Run does
  // nothing, so a timed frame costs only the tracker's own passes.
  FixedAnswer(int size, std::vector<ffglex::GLTexture> outputs) : size_(size), outputs_(std::move(outputs)) {
    input_ = vyr::test::TensorTexture(size, size, 4, std::vector<float>(size_t(size) * size_t(size) * 4, 0.0f));
  }
  GLuint InputTensor() const override { return input_.Name(); }
  int InputSize() const override { return size_; }
  bool Run() override { return true; }
  // Outputs are returned in the order they were pushed: boxes then scores for the detector;
  // points, the single score and the segmentation logits for the landmarks.
  GLuint Output(int index) const override { return outputs_[size_t(index)].Name(); }

 private:
  int size_;
  ffglex::GLTexture input_;
  std::vector<ffglex::GLTexture> outputs_;
};

// One person per entry of `hipsX` (square units), or nobody.
FixedAnswer Detector(const std::vector<float>& hipsX) {
  // Every anchor starts with zero box values and a score of -100, far below the 4.0 given to a
  // chosen anchor, so only the chosen anchors stand out.
  std::vector<float> boxes(size_t(kAnchorCount) * kDetectionValues, 0.0f), scores(size_t(kAnchorCount), -100.0f);
  for (float x : hipsX) {
    // Row 14, column int(x·28), doubled: x = 0.5 gives 2·(392+14) = 812, and the four-person
    // positions 0.2, 0.4, 0.6 and 0.8 give 794, 806, 816 and 828.
    const int anchor = 2 * (14 * 28 + int(x * 28));
    const Point a = DetectorAnchors()[size_t(anchor)];
    const float s = kDetectorInputSize;
    // Each value is an offset from the anchor, scaled by the detector input size. The box is
    // centred at (x, 0.5) and measures 0.1 by 0.3, followed by points at (x, 0.55) and (x, 0.4);
    // any remaining values stay zero.
    const float values[kDetectionValues] = {(x - a.x) * s, (0.5f - a.y) * s, 0.1f * s, 0.3f * s, (x - a.x) * s, (0.55f - a.y) * s,
                                            (x - a.x) * s, (0.4f - a.y) * s, 0, 0, 0, 0};
    std::copy(values, values + kDetectionValues, &boxes[size_t(anchor) * kDetectionValues]);
    scores[size_t(anchor)] = 4.0f;
  }
  std::vector<ffglex::GLTexture> outputs;
  outputs.push_back(vyr::test::TensorTexture(kAnchorCount, 1, kDetectionValues, boxes));
  // Both tensors are kAnchorCount texels by one, with boxes carrying kDetectionValues channels and
  // scores one.
  outputs.push_back(vyr::test::TensorTexture(kAnchorCount, 1, 1, scores));
  return FixedAnswer(kDetectorInputSize, std::move(outputs));
}

// A person filling the crop as the crop rule frames it: the crop stays where it is.
FixedAnswer Landmarks() {
  std::vector<float> points(size_t(kLandmarkPoints) * kValuesPerPoint, 0.0f);
  const float centre = kLandmarkInputSize / 2.0f;
  points[kAuxiliaryHip * kValuesPerPoint] = centre;
  points[kAuxiliaryHip * kValuesPerPoint + 1] = centre;
  points[kAuxiliaryTop * kValuesPerPoint] = centre;
  // The top point sits centre/kCropScale above the hip at the input's centre, which is how the
  // crop rule frames a person, so each frame asks for the same crop again.
  points[kAuxiliaryTop * kValuesPerPoint + 1] = centre - centre / kCropScale;
  std::vector<float> logits(size_t(kSegmentationSize) * kSegmentationSize);
  for (int y = 0; y < kSegmentationSize; ++y) {
    for (int x = 0; x < kSegmentationSize; ++x) {
      // A band of columns 99 to 157 (59 wide) gets a confident positive logit, and all other
      // columns get the negative one.
      logits[size_t(y) * kSegmentationSize + size_t(x)] = std::abs(x - 128) < 30 ? 6.0f : -6.0f;
    }
  }
  std::vector<ffglex::GLTexture> outputs;
  outputs.push_back(vyr::test::TensorTexture(1, 1, int(points.size()), points));
  // The single score is a fixed 0.9.
  outputs.push_back(vyr::test::TensorTexture(1, 1, 1, {0.9f}));
  outputs.push_back(vyr::test::TensorTexture(kSegmentationSize, kSegmentationSize, 1, logits));
  return FixedAnswer(kLandmarkInputSize, std::move(outputs));
}

ffglex::GLTexture Picture(int width, int height) {
  std::vector<unsigned char> texels(size_t(width) * size_t(height) * 4);
  // Colour bytes take bits 24 to 31 of their index times 2654435761, so the picture is not
  // uniform; alpha is always 255.
  for (size_t i = 0; i < texels.size(); ++i) texels[i] = (i % 4 == 3) ? 255 : (unsigned char)((i * 2654435761u) >> 24);
  ffglex::GLTexture texture = ffglex::GLTexture::Make();
  ffglex::Scoped2DTextureBinding bind(texture.Name());
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  return texture;
}

double Since(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

}  // namespace

int main(int argc, char** argv) {
  // At least one frame, so the median index below always exists.
  const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  vyr::host::HeadlessGLContext context;
  std::string error;
  if (!context.Create(&error)) {
    std::fprintf(stderr, "no GL context: %s\n", error.c_str());
    return 1;
  }
  std::printf("stage tracker bench: %s, median of %d frames each, glFinish timing, networks standing in\n",
              context.RendererString().c_str(), frames);
  {
    ffglex::FFGLScreenQuad quad;
    vyr::host::CopyPass copy;
    if (!quad.Initialise() || !copy.Create(&error)) {
      std::fprintf(stderr, "setup: %s\n", error.c_str());
      return 1;
    }
    // `copyTarget` only receives the copy; its initial contents do not matter.
    ffglex::GLTexture hd = Picture(1920, 1080), uhd = Picture(3840, 2160), copyTarget = Picture(1920, 1080);
    ffglex::GLFramebuffer copyFramebuffer = ffglex::GLFramebuffer::Make();
    {
      ffglex::ScopedFBOBinding binding(copyFramebuffer.Name());
      glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, copyTarget.Name(), 0);
    }
    FixedAnswer nobody = Detector({}), onePerson = Detector({0.5f}), fourPeople = Detector({0.2f, 0.4f, 0.6f, 0.8f});
    FixedAnswer landmarks = Landmarks();
    struct Case {
      const char* name;
      FixedAnswer* detector;
      int performers;
    };
    // The last case has no detection, so the printed detector-run count shows how often the
    // detector's passes ran.
    const Case cases[] = {{"steady, 1 performer", &onePerson, 1},
                          {"steady, 4 performers", &fourPeople, 4},
                          {"detector frame, nobody", &nobody, 1}};
    // Fields in FFGL order: width, height, hardware width, hardware height, then the texture
    // handle.
    const FFGLTextureStruct copyInput{1920, 1080, 1920, 1080, hd.Name()};
    for (const Case& c : cases) {
      for (int big = 0; big < 2; ++big) {
        // A fresh tracker for each case and size, so tracks from one run never carry into the
        // next.
        StageTracker tracker;
        if (!tracker.Init()) {
          std::fprintf(stderr, "the tracker's programs do not build\n");
          return 1;
        }
        StageTracker::Frame frame;
        frame.picture.texture = big ? uhd.Name() : hd.Name();
        frame.picture.aspect = 16.0f / 9.0f;
        frame.picture.halfTexel[0] = 0.5f / (big ? 3840.0f : 1920.0f);
        frame.picture.halfTexel[1] = 0.5f / (big ? 2160.0f : 1080.0f);
        frame.performers = c.performers;
        // Settle: tracks seeded and known to the CPU.
        for (int i = 0; i < 6; ++i) tracker.Run(quad, frame, *c.detector, landmarks);
        // Settling work must finish before the first timed frame starts.
        glFinish();
        std::vector<double> copyMs, stageMs;
        // Copy and stage passes alternate within one loop, each closed by glFinish, so both
        // timings include GPU completion under the same conditions.
        for (int i = 0; i < frames; ++i) {
          auto start = Clock::now();
          {
            ffglex::ScopedFBOBinding binding(copyFramebuffer.Name());
            // The viewport is set to the copy target's full size before every copy draw.
            glViewport(0, 0, 1920, 1080);
            copy.Draw(copyInput);
          }
          glFinish();
          copyMs.push_back(Since(start));
          start = Clock::now();
          tracker.Run(quad, frame, *c.detector, landmarks);
          glFinish();
          stageMs.push_back(Since(start));
        }
        std::sort(copyMs.begin(), copyMs.end());
        std::sort(stageMs.begin(), stageMs.end());
        // The element at size/2 of the sorted list: for 20 frames that is index 10, the upper of
        // the two middle values.
        const double copyMedian = copyMs[copyMs.size() / 2], stageMedian = stageMs[stageMs.size() / 2];
        std::printf("  %-24s %s: copy %.2f ms, stage passes %.2f ms = %.2fx copy (detector ran %d times)\n", c.name,
                    big ? "3840x2160" : "1920x1080", copyMedian, stageMedian, stageMedian / copyMedian,
                    tracker.DetectorRuns());
        std::fflush(stdout);
        // Called while the context still exists, before the tracker leaves scope.
        tracker.Clean();
      }
    }
    copy.Destroy();
    quad.Release();
  }
  context.Destroy();
  return 0;
}
