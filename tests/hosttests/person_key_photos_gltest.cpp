// The built VyrPersonKey binary on photographs of people: how well its matte covers each
// person's hand-drawn outline, with and without the edge refinement; the matte through a
// cut, a pan and camera noise; and what "Vyr Lumiveil" makes of its output: light where the
// person stands, not over the background.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "host/core/output_check.h"
#include "tests/hosttests/pipeline_host_fixture.h"
#include "tests/support/person_photos.h"

namespace vyr::test {
namespace {

struct PhotoFrame {
  Photo photo;
  std::vector<uint8_t> outline;  // 1 inside the person, top row first
};

std::string PhotoPath(const std::string& name) {
  return name == "messi5" ? std::string(VYR_OPENCV_SAMPLES_DIR) + "/messi5.jpg"
                          : std::string(VYR_SKIMAGE_DATA_DIR) + "/" + name + ".png";
}

class PersonKeyPhotosHostGLTest : public PipelineHostGLTest {
 protected:
  const char* PluginPath() const override { return VYRPERSONKEY_PATH; }

  PhotoFrame Show(const std::string& name) {
    PhotoFrame frame;
    std::string error;
    EXPECT_TRUE(LoadPhoto(PhotoPath(name), frame.photo, error)) << error;
    std::map<std::string, std::vector<Polygon>> outlines;
    EXPECT_TRUE(ReadPersonPolygons(VYR_PERSON_POLYGONS, outlines, error)) << error;
    EXPECT_EQ(outlines.count(name), 1u) << name;
    MakeFrame(frame.photo.width, frame.photo.height);
    frame_.UploadInput(frame.photo.rgba);
    frame.outline = RasterisePolygons(outlines[name], frame.photo.width, frame.photo.height);
    return frame;
  }

  // The matte view of one frame: its grey level is the matte.
  std::vector<float> Matte(FFInstanceID instance) {
    EXPECT_TRUE(Process(instance, FrameTime(0)));
    const Picture out = Output();
    std::vector<float> matte(size_t(out.width) * size_t(out.height));
    for (size_t i = 0; i < matte.size(); ++i) matte[i] = out.rgba[i * 4];
    return matte;
  }
};

struct QualityCase {
  const char* photo;
  float model;
  float floor;  // measured on llvmpipe, less a margin for other drivers
};

class PersonKeyQualityHostGLTest : public PersonKeyPhotosHostGLTest,
                                   public ::testing::WithParamInterface<QualityCase> {};

TEST_P(PersonKeyQualityHostGLTest, MatteCoversTheDrawnOutline) {
  const QualityCase c = GetParam();
  const PhotoFrame frame = Show(c.photo);
  float iou[2] = {};
  for (int refined = 0; refined < 2; ++refined) {
    FFInstanceID instance = Instantiate();
    Set(instance, "Model", c.model);
    Set(instance, "View", 1.0f);
    Set(instance, "Edge_Refinement", float(refined));
    iou[refined] = float(IntersectionOverUnion(Matte(instance), 0.5f, frame.outline));
    Deinstantiate(instance);
  }
  std::printf("[ figures  ] %s, model %g: intersection over union %.3f unrefined, %.3f refined\n", c.photo, c.model,
              iou[0], iou[1]);
  EXPECT_GE(iou[0], c.floor);
  EXPECT_GE(iou[1], c.floor);
  // The refinement moves edges by a few pixels; it must not lose the person.
  EXPECT_GE(iou[1], iou[0] - 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Photos, PersonKeyQualityHostGLTest,
                         // The astronaut's helmet, held in front of her, is keyed with her but
                         // lies outside her outline; the larger model keys the grass and the
                         // ball between the footballer's legs.
                         ::testing::Values(QualityCase{"astronaut", 0, 0.7f}, QualityCase{"camera", 0, 0.88f},
                                           QualityCase{"messi5", 0, 0.6f}, QualityCase{"astronaut", 1, 0.7f},
                                           QualityCase{"camera", 1, 0.84f}, QualityCase{"messi5", 1, 0.78f}));

TEST_F(PersonKeyPhotosHostGLTest, CutIsKeyedRightOnItsFirstFrameAtEveryNetworkRate) {
  // Two performers in pictures of one size: a cut from one to the other.
  const PhotoFrame before = Show("astronaut");
  const PhotoFrame after = Show("camera");
  ASSERT_EQ(before.photo.rgba.size(), after.photo.rgba.size());
  FFInstanceID fresh = Instantiate();
  Set(fresh, "View", 1.0f);
  const std::vector<float> truth = Matte(fresh);
  Deinstantiate(fresh);
  for (int rate = 0; rate < 4; ++rate) {
    FFInstanceID instance = Instantiate();
    Set(instance, "View", 1.0f);
    Set(instance, "Network_Rate", float(rate));
    frame_.UploadInput(before.photo.rgba);
    for (int number = 0; number < 2 + rate; ++number) ASSERT_TRUE(Process(instance, FrameTime(number)));
    frame_.UploadInput(after.photo.rgba);
    std::vector<uint8_t> truthMask(truth.size());
    for (size_t i = 0; i < truth.size(); ++i) truthMask[i] = truth[i] > 0.5f;
    EXPECT_GE(IntersectionOverUnion(Matte(instance), 0.5f, truthMask), 0.98) << "every " << rate + 1;
    Deinstantiate(instance);
  }
}

// Each row moved `dx` columns to the right, the first column carried in.
template <typename T>
std::vector<T> Panned(const std::vector<T>& rows, int width, int channels, int dx) {
  std::vector<T> out(rows.size());
  const size_t rowLength = size_t(width) * size_t(channels);
  for (size_t row = 0; row < rows.size() / rowLength; ++row) {
    for (int x = 0; x < width; ++x) {
      const size_t from = row * rowLength + size_t(std::max(x - dx, 0)) * size_t(channels);
      std::copy_n(&rows[from], channels, &out[row * rowLength + size_t(x) * size_t(channels)]);
    }
  }
  return out;
}

TEST_F(PersonKeyPhotosHostGLTest, MatteCarriedBetweenRunsFollowsAPan) {
  // A pan of 6 pixels a frame (12 at 1080p) with the network run every 4th frame: an answer
  // is read from the picture of the first of its four frames and shown from the frame after
  // its last until the next is done, up to six frames (36 pixels) after its picture. Moved
  // with the picture, it keeps to where the network's answer of that picture lies now.
  const PhotoFrame frame = Show("astronaut");
  const int width = frame.photo.width, speed = 6;
  auto picture = [&](int number) { return Panned(frame.photo.rgba, width, 4, speed * number); };
  std::map<int, std::vector<float>> answers;  // of the pictures the answers are read from
  for (int number : {1, 5}) {
    FFInstanceID fresh = Instantiate();
    Set(fresh, "View", 1.0f);
    frame_.UploadInput(picture(number));
    answers[number] = Matte(fresh);
    Deinstantiate(fresh);
  }
  FFInstanceID instance = Instantiate();
  Set(instance, "View", 1.0f);
  Set(instance, "Network_Rate", 3.0f);
  double worst = 0.0;
  for (int number = 0; number < 10; ++number) {
    frame_.UploadInput(picture(number));
    const std::vector<float> matte = Matte(instance);
    if (number < 4) continue;  // the first frame's whole answer, then one spread over frames 1 to 4
    const int read = number < 8 ? 1 : 5;
    const std::vector<float> truth = Panned(answers[read], width, 1, speed * (number - read));
    size_t wrong = 0, person = 0;
    for (size_t i = 0; i < matte.size(); ++i) {
      wrong += (matte[i] > 0.5f) != (truth[i] > 0.5f);
      person += truth[i] > 0.5f;
    }
    worst = std::max(worst, double(wrong) / double(person));
  }
  std::printf("[ figures  ] pan of %d px a frame, every 4th frame: at worst %.1f %% of the person off its answer moved\n",
              speed, 100.0 * worst);
  EXPECT_LT(worst, 0.06);
  Deinstantiate(instance);
}

TEST_F(PersonKeyPhotosHostGLTest, DefaultSmoothingAddsNoLagToAPan) {
  // A pan of 2 pixels a frame (4 at 1080p), the network run every frame: the steadied matte
  // keeps up with the unsteadied one.
  const PhotoFrame frame = Show("astronaut");
  FFInstanceID calm = Instantiate();
  FFInstanceID raw = Instantiate();
  for (FFInstanceID instance : {calm, raw}) Set(instance, "View", 1.0f);
  Set(raw, "Smoothing", 0.0f);
  size_t worst = 0;
  for (int number = 0; number < 8; ++number) {
    frame_.UploadInput(Panned(frame.photo.rgba, frame.photo.width, 4, 2 * number));
    const std::vector<float> steadied = Matte(calm), unsteadied = Matte(raw);
    size_t apart = 0;
    for (size_t i = 0; i < steadied.size(); ++i) apart += (steadied[i] > 0.5f) != (unsteadied[i] > 0.5f);
    worst = std::max(worst, apart);
  }
  std::printf("[ figures  ] pan of 2 px a frame: at worst %zu pixels on the other side of 0.5 than unsteadied\n", worst);
  EXPECT_LT(worst, 100u);
  Deinstantiate(calm);
  Deinstantiate(raw);
}

TEST_F(PersonKeyPhotosHostGLTest, CameraNoiseOnAStillPersonBarelyFlickersTheMatteAtTheDefault) {
  // Noise of 3/255 on each channel, as a camera's; the matte's pixels that cross one half
  // from one frame to the next, at the default smoothing against none. Unrefined: the
  // refinement's own flicker along sharp edges (the guide's noise at full resolution) is
  // the same at every smoothing.
  const PhotoFrame frame = Show("astronaut");
  auto crossings = [&](float smoothing) {
    std::mt19937 random(11);
    std::normal_distribution<float> noise(0.0f, 3.0f);
    FFInstanceID instance = Instantiate();
    Set(instance, "View", 1.0f);
    Set(instance, "Smoothing", smoothing);
    Set(instance, "Edge_Refinement", 0.0f);
    std::vector<float> previous;
    size_t crossed = 0;
    for (int number = 0; number < 12; ++number) {
      std::vector<uint8_t> noisy = frame.photo.rgba;
      for (size_t i = 0; i < noisy.size(); ++i) {
        if (i % 4 != 3) noisy[i] = uint8_t(std::clamp(std::lround(float(noisy[i]) + noise(random)), 0L, 255L));
      }
      frame_.UploadInput(noisy);
      std::vector<float> matte = Matte(instance);
      for (size_t i = 0; number >= 4 && i < matte.size(); ++i) crossed += (matte[i] > 0.5f) != (previous[i] > 0.5f);
      previous = std::move(matte);
    }
    Deinstantiate(instance);
    return double(crossed) / 8.0;
  };
  const double calm = crossings(0.6f), raw = crossings(0.0f);
  std::printf("[ figures  ] pixels a frame crossing 0.5 on noise: %.0f at the default smoothing, %.0f without\n", calm, raw);
  EXPECT_LT(calm, 0.2 * raw);
}

TEST_F(PersonKeyPhotosHostGLTest, LightBodyOfTheChainCoversThePersonNotTheBackground) {
  const PhotoFrame frame = Show("astronaut");
  FFInstanceID key = Instantiate();
  const int width = frame.photo.width, height = frame.photo.height;

  host::PluginDriver lumiveil;
  std::string error;
  ASSERT_TRUE(lumiveil.Load(VYRLUMIVEIL_PATH, &error)) << error;
  ASSERT_TRUE(lumiveil.Initialise());
  std::vector<host::ParameterInfo> table;
  ASSERT_TRUE(lumiveil.GetParameterTable(&table, &error)) << error;
  FFInstanceID body = nullptr;
  BindHostOutput();
  Checked("instantiate the light body", [&] { body = lumiveil.Instantiate(HostViewport()); });
  ASSERT_NE(body, nullptr);
  // No sky or stars: whatever lights up comes from the keyed person.
  for (const host::ParameterInfo& p : table) {
    if (p.name == "Bg" || p.name == "Stars") {
      ASSERT_TRUE(lumiveil.SetParameter(body, p.index, 0.0f));
    }
  }

  Picture out;
  for (int number = 0; number < 12; ++number) {
    frame_.UploadInput(frame.photo.rgba);
    ASSERT_TRUE(Process(key, FrameTime(number)));
    const Picture keyed = Output();
    frame_.UploadInput(host::ToRGBA8(keyed.rgba));
    ASSERT_TRUE(lumiveil.SetTime(body, FrameTime(number)));
    FFGLTextureStruct input = frame_.InputTexture();
    frame_.ClearOutput();
    BindHostOutput();
    bool drawn = false;
    Checked("light body", [&] { drawn = lumiveil.ProcessFrame(body, {&input}, frame_.OutputFramebuffer()); });
    ASSERT_TRUE(drawn);
    out = Output();
  }
  double inside = 0, outside = 0, insideArea = 0, outsideArea = 0, lit = 0;
  for (int i = 0; i < width * height; ++i) {
    const float* p = &out.rgba[size_t(i) * 4];
    const double energy = p[0] + p[1] + p[2];
    if (frame.outline[size_t(i)]) {
      inside += energy;
      insideArea += 1;
      lit += energy > 0.05 ? 1 : 0;
    } else {
      outside += energy;
      outsideArea += 1;
    }
  }
  const double insideDensity = inside / insideArea, outsideDensity = outside / outsideArea;
  std::printf("[ figures  ] light body: energy per pixel %.3f inside the person, %.3f outside; %.0f%% of the person lit\n",
              insideDensity, outsideDensity, 100.0 * lit / insideArea);
  EXPECT_GT(insideDensity, 4.0 * outsideDensity);
  EXPECT_GT(lit / insideArea, 0.6);
  BindHostOutput();
  Checked("de-instantiate the light body", [&] { EXPECT_TRUE(lumiveil.Deinstantiate(body)); });
  EXPECT_TRUE(lumiveil.Deinitialise());
}

}  // namespace
}  // namespace vyr::test
