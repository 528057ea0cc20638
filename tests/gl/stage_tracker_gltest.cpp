// The stage tracker end to end on small scenes of bright upright ellipses ("people") on a
// dark stage, with stand-in networks (stage_fake_networks.h): an empty stage keys nothing, a
// far person is keyed, two people are both keyed (one when one performer is asked for), a
// track follows a walking person without the detector, and a person who leaves and comes
// back is keyed again.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "framework/gpu/render_target.h"
#include "kit/ffglex/FFGLScreenQuad.h"
#include "personkey/stage/stage_tracker.h"
#include "tests/gl/gpu_test_support.h"
#include "tests/gl/stage_fake_networks.h"
#include "tests/support/gl_test.h"

namespace vyr::test {
namespace {

using personkey::stage::StageTracker;

constexpr int kPictureW = 192, kPictureH = 108;
constexpr float kAspect = float(kPictureW) / float(kPictureH);

// An upright ellipse in frame units (1 is the frame's height, y down).
struct Person {
  float x, y, height;
  bool Covers(float px, float py) const {
    const float dx = (px - x) / (0.14f * height), dy = (py - y) / (0.5f * height);
    return dx * dx + dy * dy <= 1.0f;
  }
};

class StageTrackerGLTest : public GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    ASSERT_TRUE(quad_.Initialise());
    ASSERT_TRUE(tracker_.Init());
    ASSERT_TRUE(picture_.Create(kPictureW, kPictureH, GL_RGBA32F));
    detector_ = std::make_unique<FakeDetector>();
    landmarks_ = std::make_unique<FakeLandmarkModel>();
  }
  void TearDown() override {
    detector_.reset();
    landmarks_.reset();
    tracker_.Clean();
    picture_.Destroy();
    quad_.Release();
    EXPECT_NO_GL_ERROR("the stage tracker");
    GLTest::TearDown();
  }

  // Draws `people` on the stage and runs a frame; the matte read back, rows up the frame.
  std::vector<float> Frame(const std::vector<Person>& people, int performers, FakeWholeFrameMatte* selfie = nullptr) {
    std::vector<float> texels;
    texels.reserve(size_t(kPictureW) * kPictureH * 4);
    for (int row = 0; row < kPictureH; ++row) {
      for (int x = 0; x < kPictureW; ++x) {
        const float fx = (float(x) + 0.5f) / kPictureH, fy = 1.0f - (float(row) + 0.5f) / kPictureH;
        const bool body = std::any_of(people.begin(), people.end(), [&](const Person& p) { return p.Covers(fx, fy); });
        texels.insert(texels.end(), {body ? 0.9f : 0.05f, body ? 0.8f : 0.04f, body ? 0.7f : 0.08f, 1.0f});
      }
    }
    UploadTarget(picture_, texels);
    StageTracker::Frame frame;
    frame.picture.texture = picture_.Texture();
    frame.picture.halfTexel[0] = 0.5f / kPictureW;
    frame.picture.halfTexel[1] = 0.5f / kPictureH;
    frame.picture.aspect = kAspect;
    frame.performers = performers;
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    const GLuint matte = tracker_.Run(quad_, frame, *detector_, *landmarks_, selfie);
    EXPECT_NE(matte, 0u);
    ExpectStateAfterPass(0, viewport, 4);
    GLint packBuffer = -1;
    glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &packBuffer);
    EXPECT_EQ(packBuffer, 0) << "the track readback unbinds its buffer";
    std::vector<float> values(size_t(tracker_.GridWidth()) * size_t(tracker_.GridHeight()) * 4);
    glBindTexture(GL_TEXTURE_2D, matte);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, values.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return values;
  }

  // Intersection over union of the matte at 0.5 and the person, over the frame's part from
  // `left` to `right` (frame units); the keyed part of the frame when `person` is null.
  float Overlap(const std::vector<float>& matte, const Person* person, float left = 0.0f, float right = kAspect) const {
    const int w = tracker_.GridWidth(), h = tracker_.GridHeight();
    int both = 0, either = 0, keyed = 0;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const float fx = (float(x) + 0.5f) / float(w) * kAspect;
        if (fx < left || fx >= right) continue;
        const bool key = matte[(size_t(y) * size_t(w) + size_t(x)) * 4] > 0.5f;
        const bool truth = person && person->Covers(fx, 1.0f - (float(y) + 0.5f) / float(h));
        keyed += key;
        both += key && truth;
        either += key || truth;
      }
    }
    return person ? float(both) / float(std::max(either, 1)) : float(keyed) / float(w * h);
  }

  ffglex::FFGLScreenQuad quad_;
  StageTracker tracker_;
  gpu::RenderTarget picture_;
  // Made once the context is current.
  std::unique_ptr<FakeDetector> detector_;
  std::unique_ptr<FakeLandmarkModel> landmarks_;
};

TEST_F(StageTrackerGLTest, AnEmptyStageKeysNothingAndTheDetectorKeepsLooking) {
  for (int frame = 0; frame < 6; ++frame) EXPECT_EQ(Overlap(Frame({}, 2), nullptr), 0.0f) << "frame " << frame;
  EXPECT_EQ(tracker_.DetectorRuns(), 6);
  EXPECT_EQ(landmarks_->Runs(), 0);
}

TEST_F(StageTrackerGLTest, AFarPersonIsKeyed) {
  // A quarter of the frame's height: a few dozen pixels of the whole frame's network grid.
  const Person far{1.2f, 0.6f, 0.25f};
  std::vector<float> matte;
  for (int frame = 0; frame < 4; ++frame) matte = Frame({far}, 1);
  EXPECT_GT(Overlap(matte, &far), 0.85f);
}

TEST_F(StageTrackerGLTest, TwoPeopleAreBothKeyedAndOneWhenOnePerformerIsAskedFor) {
  const Person left{0.5f, 0.5f, 0.6f}, right{1.3f, 0.55f, 0.5f};
  std::vector<float> matte;
  for (int frame = 0; frame < 5; ++frame) matte = Frame({left, right}, 2);
  // Each judged on its own half of the frame.
  const float middle = 0.9f;
  EXPECT_GT(Overlap(matte, &left, 0.0f, middle), 0.85f);
  EXPECT_GT(Overlap(matte, &right, middle), 0.85f);

  tracker_.Restart();
  for (int frame = 0; frame < 5; ++frame) matte = Frame({left, right}, 1);
  const float leftOverlap = Overlap(matte, &left, 0.0f, middle), rightOverlap = Overlap(matte, &right, middle);
  EXPECT_GT(std::max(leftOverlap, rightOverlap), 0.85f);
  EXPECT_LT(std::min(leftOverlap, rightOverlap), 0.05f) << "one performer: one person";
}

TEST_F(StageTrackerGLTest, ATrackFollowsAWalkingPersonWithoutTheDetector) {
  Person walker{0.4f, 0.55f, 0.5f};
  for (int frame = 0; frame < 30; ++frame) {
    walker.x = 0.4f + 0.03f * float(frame);
    const std::vector<float> matte = Frame({walker}, 1);
    if (frame >= 3) {
      EXPECT_GT(Overlap(matte, &walker), 0.8f) << "frame " << frame;
    }
  }
  EXPECT_LE(tracker_.DetectorRuns(), 3) << "the track finds the walker in each next frame";
}

TEST_F(StageTrackerGLTest, APersonTheDetectorMissesIsSeededFromTheSelfieAnswerAndAFalseBlobKeysNothing) {
  detector_->blind = true;
  const Person missed{0.6f, 0.55f, 0.4f};
  // The selfie answer keys the person and, wrongly, a patch of dark stage on the right.
  constexpr int kMaskW = 64, kMaskH = 36;
  std::vector<float> mask(size_t(kMaskW) * kMaskH, 0.0f);
  for (int y = 0; y < kMaskH; ++y) {
    for (int x = 0; x < kMaskW; ++x) {
      const float fx = (float(x) + 0.5f) / kMaskW * kAspect, fy = 1.0f - (float(y) + 0.5f) / kMaskH;
      const bool scenery = fx > 1.4f && fx < 1.6f && fy > 0.2f && fy < 0.7f;
      mask[size_t(y) * kMaskW + size_t(x)] = missed.Covers(fx, fy) || scenery ? 1.0f : 0.0f;
    }
  }
  FakeWholeFrameMatte selfie;
  selfie.SetMask(kMaskW, kMaskH, mask);
  std::vector<float> matte;
  for (int frame = 0; frame < 5; ++frame) matte = Frame({missed}, 2, &selfie);
  EXPECT_GT(Overlap(matte, &missed, 0.0f, 1.2f), 0.85f);
  EXPECT_EQ(Overlap(matte, nullptr, 1.2f, kAspect), 0.0f) << "the false blob's crop holds no person";
  EXPECT_GT(selfie.Asked(), 0);

  tracker_.Restart();
  for (int frame = 0; frame < 5; ++frame) matte = Frame({missed}, 2);
  EXPECT_EQ(Overlap(matte, nullptr), 0.0f) << "without the selfie answer the missed person stays unkeyed";
}

TEST_F(StageTrackerGLTest, APersonWhoLeavesIsNoLongerKeyedAndIsKeyedAgainOnReturn) {
  const Person person{0.9f, 0.5f, 0.5f};
  std::vector<float> matte;
  for (int frame = 0; frame < 5; ++frame) matte = Frame({person}, 1);
  EXPECT_GT(Overlap(matte, &person), 0.85f);
  for (int frame = 0; frame < 4; ++frame) {
    matte = Frame({}, 1);
    EXPECT_EQ(Overlap(matte, nullptr), 0.0f) << "gone, frame " << frame;
  }
  int back = -1;
  for (int frame = 0; frame < 6 && back < 0; ++frame) {
    if (Overlap(Frame({person}, 1), &person) > 0.85f) back = frame;
  }
  EXPECT_GE(back, 0);
  EXPECT_LE(back, 3) << "frames until the person is keyed again";
}

}  // namespace
}  // namespace vyr::test
