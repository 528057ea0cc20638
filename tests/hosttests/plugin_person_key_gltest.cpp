// The built VyrPersonKey binary driven through plugMain as a host drives it, with the state
// contract checked around every call: its parameters, frames of any size, two instances
// and re-instantiation, the input's alpha, the views and how often the network runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/core/performer.h"
#include "tests/hosttests/pipeline_host_fixture.h"

namespace vyr::test {
namespace {

struct ParameterExpectation {
  const char* name;
  const char* displayName;
  float defaultValue;
  const char* group;
};

const ParameterExpectation kPersonKeyParams[] = {
    {"Model", "Model", 0, "Network"},
    {"Network_Rate", "Network Runs", 0, "Network"},
    {"Hardness", "Matte Hardness", 0.5f, "Matte"},
    {"Threshold", "Matte Threshold", 0.5f, "Matte"},
    {"Edge_Refinement", "Edge Refinement", 1.0f, "Matte"},
    {"Smoothing", "Temporal Smoothing", 0.6f, "Matte"},
    {"View", "View", 0, "View"},
    {"Performers", "Performers", 0, "Network"},
};

class PersonKeyHostGLTest : public PipelineHostGLTest {
 protected:
  const char* PluginPath() const override { return VYRPERSONKEY_PATH; }

  // The performer, with its alpha replaced by `alpha` (premultiplied) where given.
  void ShowPicture(double seconds, float alpha = 1.0f) {
    std::vector<uint8_t> rgba;
    host::RenderPerformer(seconds, frame_.size().inputWidth, frame_.size().inputHeight, &rgba);
    for (size_t i = 0; i < rgba.size(); i += 4) {
      for (size_t c = 0; c < 3; ++c) rgba[i + c] = uint8_t(std::lround(float(rgba[i + c]) * alpha));
      rgba[i + 3] = uint8_t(std::lround(255.0f * alpha));
    }
    frame_.UploadInput(rgba);
  }

  Picture Frame(FFInstanceID instance, int number, float alpha = 1.0f) {
    ShowPicture(FrameTime(number), alpha);
    EXPECT_TRUE(Process(instance, FrameTime(number)));
    return Output();
  }
};

// Share of the picture the key keeps (alpha above one half).
double KeptShare(const Picture& picture) {
  size_t kept = 0;
  for (size_t i = 3; i < picture.rgba.size(); i += 4) kept += picture.rgba[i] > 0.5f ? 1 : 0;
  return double(kept) / double(picture.rgba.size() / 4);
}

TEST_F(PersonKeyHostGLTest, ListsItsParametersWithDisplayNamesAndDefaults) {
  ASSERT_EQ(driver_.ParameterCount(), std::size(kPersonKeyParams));
  std::vector<host::ParameterInfo> table;
  std::string error;
  ASSERT_TRUE(driver_.GetParameterTable(&table, &error)) << error;
  for (size_t i = 0; i < table.size(); ++i) {
    EXPECT_EQ(table[i].name, kPersonKeyParams[i].name);
    EXPECT_EQ(table[i].displayName, kPersonKeyParams[i].displayName);
    EXPECT_EQ(table[i].defaultValue, kPersonKeyParams[i].defaultValue) << table[i].name;
    EXPECT_EQ(table[i].group, kPersonKeyParams[i].group) << table[i].name;
  }
  EXPECT_EQ(driver_.ParameterDisplayText(parameterIndex_.at("Model"), nullptr), "Full Body");
}

TEST_F(PersonKeyHostGLTest, DescribesItselfToTheHost) {
  host::PluginExtendedInfo info;
  ASSERT_TRUE(driver_.GetExtendedInfo(&info));
  EXPECT_NE(info.description.find("people"), std::string::npos) << info.description;
  EXPECT_NE(info.about.find("MediaPipe"), std::string::npos) << info.about;
}

struct SizeCase {
  int width;
  int height;
};

class PersonKeySizesHostGLTest : public PersonKeyHostGLTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(PersonKeySizesHostGLTest, KeysFramesOfAnySizeAndAspect) {
  MakeFrame(GetParam().width, GetParam().height);
  FFInstanceID instance = Instantiate();
  ASSERT_NE(instance, nullptr);
  for (float model : {0.0f, 1.0f}) {
    Set(instance, "Model", model);
    for (int number = 0; number < 3; ++number) {
      const Picture out = Frame(instance, number);  // Output() checks premultiplied, finite
      for (size_t i = 3; i < out.rgba.size(); i += 4) ASSERT_LE(out.rgba[i], 1.0f + 1e-6f);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, PersonKeySizesHostGLTest,
                         ::testing::Values(SizeCase{64, 36}, SizeCase{4, 4}, SizeCase{1, 1}, SizeCase{64, 2000},
                                           SizeCase{2000, 8}, SizeCase{333, 187}));

TEST_F(PersonKeyHostGLTest, TwoInstancesKeepTheirOwnMattesAndComeBackAfterReinstantiation) {
  MakeFrame(96, 64);
  FFInstanceID first = Instantiate();
  const Picture alone = Frame(first, 0);
  ASSERT_GT(KeptShare(alone), 0.05) << "the frame compared below holds a keyed person";
  FFInstanceID second = Instantiate();
  Set(second, "Model", 1.0f);
  Set(second, "View", 1.0f);
  Frame(second, 0);
  Deinstantiate(first);
  FFInstanceID again = Instantiate();
  Frame(second, 1);
  const Picture renewed = Frame(again, 0);
  // A new instance of the same settings on the same picture gives the same frame: nothing
  // of the other instance or of the one before leaks into it.
  EXPECT_EQ(renewed.rgba, alone.rgba);
}

TEST_F(PersonKeyHostGLTest, KeysOnWhenThePictureChangesSize) {
  // A host's clip of another size: every target sized by the picture is made again.
  MakeFrame(96, 64);
  FFInstanceID instance = Instantiate();
  for (int number = 0; number < 4; ++number) {
    if (number > 0) MakeFrame(number % 2 ? 160 : 96, number % 2 ? 90 : 64);
    EXPECT_GT(KeptShare(Frame(instance, number)), 0.05) << "frame " << number;
  }
}

TEST_F(PersonKeyHostGLTest, EveryModelKeysTheSameFramesUnderGL41sMinimumLimits) {
  MakeFrame(96, 64);
  struct Case {
    const char* name;
    float model;
    int frames;  // a stage model keys from its third: it finds the performer, then follows
  };
  // The stage models' detector holds tensors of 288 layers, in two parts under the minimums.
  // One stage model stands for both: they share the detector, and each landmark model is
  // held to the same answers under both limits on its own (PoseNetworkGLTest).
  for (const Case& c : {Case{"Full Body", 0.0f, 1}, Case{"Fast", 1.0f, 1}, Case{"Stage Lite", 3.0f, 3}}) {
    SCOPED_TRACE(c.name);
    auto run = [&](bool minimum) {
      // An instance plans with the limits it finds at instantiation.
      if (minimum) setenv("VYR_GL_LIMITS", "minimum", 1);
      FFInstanceID instance = Instantiate();
      unsetenv("VYR_GL_LIMITS");
      Set(instance, "Model", c.model);
      std::vector<Picture> pictures;
      for (int number = 0; number < c.frames; ++number) pictures.push_back(Frame(instance, number));
      Deinstantiate(instance);
      return pictures;
    };
    const std::vector<Picture> atContextLimits = run(false);
    const std::vector<Picture> atMinimumLimits = run(true);
    ASSERT_GT(KeptShare(atContextLimits.back()), 0.05) << "the frames compared hold a keyed person";
    ASSERT_EQ(atMinimumLimits.size(), atContextLimits.size());
    for (size_t f = 0; f < atContextLimits.size(); ++f) {
      EXPECT_TRUE(atMinimumLimits[f].rgba == atContextLimits[f].rgba) << "frame " << f;
    }
  }
}

TEST_F(PersonKeyHostGLTest, KeyedInputStaysKeyedAndTheMatteViewIsOpaqueGrey) {
  MakeFrame(96, 64);
  FFInstanceID instance = Instantiate();
  const Picture transparent = Frame(instance, 0, 0.0f);
  for (float v : transparent.rgba) ASSERT_EQ(v, 0.0f) << "a fully keyed-out input keys everything out";
  const Picture half = Frame(instance, 1, 0.5f);
  for (size_t i = 3; i < half.rgba.size(); i += 4) {
    // The input's alpha caps the matte; 8-bit input rounding.
    ASSERT_LE(half.rgba[i], 0.5f + 1.0f / 255.0f) << "pixel " << i / 4;
  }
  Set(instance, "View", 1.0f);
  const Picture matte = Frame(instance, 2, 1.0f);
  for (size_t i = 0; i < matte.rgba.size(); i += 4) {
    ASSERT_EQ(matte.rgba[i + 3], 1.0f);
    ASSERT_EQ(matte.rgba[i], matte.rgba[i + 1]);
    ASSERT_EQ(matte.rgba[i], matte.rgba[i + 2]);
  }
}

// A half-float input texture of `rgba` (bottom row first); the caller deletes it.
FFGLTextureStruct HalfFloatInput(int width, int height, const std::vector<float>& rgba) {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16F, width, height, 0, GL_RGBA, GL_FLOAT, rgba.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glBindTexture(GL_TEXTURE_2D, 0);
  FFGLTextureStruct input{};
  input.Width = input.HardwareWidth = uint32_t(width);
  input.Height = input.HardwareHeight = uint32_t(height);
  input.Handle = texture;
  return input;
}

TEST_F(PersonKeyHostGLTest, OverBrightInputIsKeyedAsItsPremultipliedClip) {
  // A 16-bit composition brings colour up to twice the performer's. The key takes any
  // picture clipped to premultiplied values (colour within alpha), so the over-bright one
  // keys as its clip does, and the output stays premultiplied (Output() checks it).
  MakeFrame(96, 64);
  std::vector<uint8_t> performer;
  host::RenderPerformer(FrameTime(0), 96, 64, &performer);
  std::vector<float> bright(performer.size()), clipped(performer.size());
  for (size_t i = 0; i < performer.size(); i += 4) {
    const float alpha = float(performer[i + 3]) / 255.0f;
    for (size_t c = 0; c < 3; ++c) {
      bright[i + c] = 2.0f * float(performer[i + c]) / 255.0f;
      clipped[i + c] = std::min(bright[i + c], alpha);
    }
    bright[i + 3] = clipped[i + 3] = alpha;
  }
  ASSERT_NE(bright, clipped) << "the picture is over-bright somewhere";
  FFGLTextureStruct brightInput = HalfFloatInput(96, 64, bright);
  FFGLTextureStruct clippedInput = HalfFloatInput(96, 64, clipped);
  FFInstanceID brightKey = Instantiate();
  FFInstanceID clippedKey = Instantiate();
  EXPECT_TRUE(ProcessWith(brightKey, FrameTime(0), {&brightInput}));
  const Picture fromBright = Output();
  EXPECT_TRUE(ProcessWith(clippedKey, FrameTime(0), {&clippedInput}));
  const Picture fromClipped = Output();
  ASSERT_GT(KeptShare(fromClipped), 0.05) << "the compared frames hold a keyed person";
  // The key clips a float picture before any pass filters it: the very same frame.
  EXPECT_EQ(fromBright.rgba, fromClipped.rgba);
  glDeleteTextures(1, &brightInput.Handle);
  glDeleteTextures(1, &clippedInput.Handle);
}

TEST_F(PersonKeyHostGLTest, NetworkRateCarriesTheMatteBetweenRuns) {
  MakeFrame(96, 64);
  FFInstanceID instance = Instantiate();
  Set(instance, "View", 2.0f);  // the network's own answer
  Set(instance, "Smoothing", 0.0f);
  Set(instance, "Network_Rate", 3.0f);  // every 4th frame
  std::vector<Picture> frames;
  for (int number = 0; number < 5; ++number) frames.push_back(Frame(instance, number * 20));
  // The performer moves between these frames, so only a carried answer stays the same.
  EXPECT_EQ(frames[1].rgba, frames[0].rgba);
  EXPECT_EQ(frames[3].rgba, frames[0].rgba);
  EXPECT_NE(frames[4].rgba, frames[0].rgba);
}

TEST_F(PersonKeyHostGLTest, NetworkViewShowsTheNetworksOwnAnswerWhateverTheSmoothing) {
  MakeFrame(96, 64);
  FFInstanceID calm = Instantiate();
  FFInstanceID raw = Instantiate();
  for (FFInstanceID instance : {calm, raw}) Set(instance, "View", 2.0f);
  Set(calm, "Smoothing", 1.0f);
  Set(raw, "Smoothing", 0.0f);
  for (int number = 0; number < 4; ++number) {
    // The performer moves between these frames: a steadied answer would lag the raw one.
    const Picture calmFrame = Frame(calm, number * 10);
    const Picture rawFrame = Frame(raw, number * 10);
    ASSERT_EQ(calmFrame.rgba, rawFrame.rgba) << "frame " << number;
  }
}

TEST_F(PersonKeyHostGLTest, DrawsOnlyIntoTheHostsViewport) {
  MakeFrame(96, 64);
  hostViewport_ = std::array<int, 4>{10, 6, 50, 40};
  FFInstanceID instance = Instantiate();
  Set(instance, "View", 1.0f);  // opaque everywhere it draws
  const Picture out = Frame(instance, 0);
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      const int glY = out.height - 1 - y;
      const bool inside = x >= 10 && x < 60 && glY >= 6 && glY < 46;
      ASSERT_EQ(out.At(x, y)[3], inside ? 1.0f : 0.0f) << x << "," << y;
    }
  }
}

}  // namespace
}  // namespace vyr::test
