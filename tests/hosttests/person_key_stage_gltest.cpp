// The built VyrPersonKey binary's stage model on stage-like frames (tests/support/
// stage_scenes.h), called as a host calls it: a performer at 40 % of the frame's height on a
// dark stage is keyed, an empty stage is not, and a bent-over cameraman the detector misses
// is keyed through the selfie answer's blobs.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/hosttests/pipeline_host_fixture.h"
#include "tests/support/person_photos.h"
#include "tests/support/stage_scenes.h"

namespace vyr::test {
namespace {

// Small frames keep the test quick; the detector sees a 224x224 square whatever the size.
constexpr int kWidth = 320, kHeight = 180;
// Frames a still is shown: the detector, the first landmark runs and the filter settle.
constexpr int kHoldFrames = 6;
constexpr float kStageLite = 3.0f;

class PersonKeyStageHostGLTest : public PipelineHostGLTest {
 protected:
  const char* PluginPath() const override { return VYRPERSONKEY_PATH; }

  static const StageFrame& Still(const std::string& name) {
    static const std::vector<StageFrame> frames = [] {
      std::vector<StageFrame> made;
      std::string error;
      EXPECT_TRUE(StageStillFrames(kWidth, kHeight, &made, &error)) << error;
      return made;
    }();
    for (const StageFrame& frame : frames) {
      if (frame.name == name) return frame;
    }
    ADD_FAILURE() << "no still " << name;
    return frames.front();
  }

  // The matte view's grey after `name` is held on `instance`; intersection over union at 0.5
  // with its truth, or the part keyed on an empty frame.
  double Keyed(FFInstanceID instance, const std::string& name) {
    const StageFrame& frame = Still(name);
    Picture out;
    for (int k = 0; k < kHoldFrames; ++k) {
      frame_.UploadInput(frame.rgba);
      EXPECT_TRUE(Process(instance, FrameTime(shown_++)));
      out = Output();
    }
    std::vector<float> matte(size_t(out.width) * size_t(out.height));
    for (size_t i = 0; i < matte.size(); ++i) matte[i] = out.rgba[i * 4];
    const double result = frame.people > 0 ? IntersectionOverUnion(matte, 0.5f, frame.truth) : FractionAbove(matte, 0.5f);
    std::printf("[ figures  ] \"Stage Lite\", %s: %.3f\n", name.c_str(), result);
    return result;
  }

  int shown_ = 0;
};

// One instance through the scenes, as a VJ's camera cuts between them: the pose networks
// are built once.
TEST_F(PersonKeyStageHostGLTest, PerformersAreKeyedAnEmptyStageIsNotAndAMissedCameramanIsFoundByTheSelfieAnswer) {
  MakeFrame(kWidth, kHeight);
  FFInstanceID instance = Instantiate();
  Set(instance, "Model", kStageLite);
  Set(instance, "View", 1.0f);
  Set(instance, "Performers", 1.0f);  // two
  EXPECT_GE(Keyed(instance, "stage-astronaut-40"), 0.8);
  EXPECT_LE(Keyed(instance, "empty-stage"), 0.01);
  // The detector scores a bent-over body below its threshold; the blobs seed it.
  EXPECT_GE(Keyed(instance, "stage-camera-40"), 0.75);
  Deinstantiate(instance);
}

}  // namespace
}  // namespace vyr::test
