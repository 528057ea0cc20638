// plugMain under random calls: every function code from 0 to 60 and unknown ones, random
// numbers, indices past the end, null, unknown and deleted instance handles, and calls in
// any order (frames before instantiation, after de-instantiation, de-initialise while
// instances live). Never a crash, never a GL error or broken state, and the failure code
// wherever the call is not valid. VYR_FUZZ_SEED and VYR_FUZZ_CALLS replay or lengthen a run.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "host/core/contract_checker.h"
#include "host/core/frame_host.h"
#include "host/core/gl_state_contract.h"
#include "host/core/plugin_driver.h"
#include "kit/FFGLMixed.h"
#include "tests/support/gl_test.h"

namespace vyr::test {
namespace {

// Reads a decimal number from the environment; an unset or empty variable gives `fallback`, and
// text that starts with no digit reads as 0 through `strtoul`.
unsigned long EnvironmentNumber(const char* name, unsigned long fallback) {
  const char* text = std::getenv(name);
  return text && *text ? std::strtoul(text, nullptr, 10) : fallback;
}

// Codes that name an instance and must fail without a live one.
const std::set<uint32_t> kInstanceCodes = {
    FF_SET_PARAMETER,  FF_GET_PARAMETER,  FF_GET_INPUT_STATUS, FF_PROCESS_OPENGL, FF_DEINSTANTIATE_GL,
    FF_SET_TIME,       FF_CONNECT,        FF_DISCONNECT,       FF_RESIZE,         FF_SET_BEATINFO,
    FF_SET_HOSTINFO,   FF_SET_SAMPLERATE, FF_GET_PARAMETER_EVENTS, FF_ENABLE_PLUGIN_CAP,
    FF_SET_PARAMETER_ELEMENT_VALUE};

// Codes the plugin must answer: FF_GET_INFO, FF_DEINITIALISE, 4 to 23 without 11, 12 and 14, and
// 31 to 51. For example 11 and 52 are unassigned and must give FF_FAIL, while 40 is assigned.
bool IsAssigned(uint32_t code) {
  return code == FF_GET_INFO || code == FF_DEINITIALISE || (code >= 4 && code <= 23 && code != 11 && code != 12 &&
                                                            code != 14) ||
         (code >= 31 && code <= 51);
}

// Drives one plugin binary through a seeded stream of random plugMain calls, keeping lists of live
// and deleted instance handles so each result can be judged, and runs every call under the GL
// state contract checker.
class PluginEntryFuzzGLTest : public GLTest {
 protected:
  // The contract state is reset before the checker attaches, so the first checked call starts from
  // it.
  void SetUp() override {
    GLTest::SetUp();
    std::string error;
    ASSERT_TRUE(frame_.Create({24, 16, 40, 20, 24, 16}, &error)) << error;
    host::ResetGLStateToContract();
    checker_.Attach();
  }
  // Contract state and the default framebuffer are restored before the frame's GL objects are
  // destroyed.
  void TearDown() override {
    checker_.Detach();
    host::ResetGLStateToContract();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    frame_.Destroy();
    GLTest::TearDown();
  }

  // Five kinds at equal odds: an index up to 40, which can pass the parameter count; 32 random
  // bits; the bits of a float from -2.25 to 2.25 in steps of 0.75; FF_FAIL; or 0.
  uint32_t Number() {
    switch (Int(0, 4)) {
      case 0: return uint32_t(Int(0, 40));           // an index, maybe past the end
      case 1: return uint32_t(random_());            // anything
      case 2: return ffgl::MixedFloat(float(Int(-3, 3)) * 0.75f).UIntValue;
      case 3: return FF_FAIL;
      default: return 0;
    }
  }
  // Both ends are included.
  int Int(int a, int b) { return std::uniform_int_distribution<int>(a, b)(random_); }
  // One draw in three gives a side from 1 to 64; otherwise one of nine edge values, among them the
  // GL maximum texture size and one past it.
  uint32_t Side() {
    const uint32_t sides[] = {0, 1, 2, 3, 24, uint32_t(maxTexture_), uint32_t(maxTexture_) + 1, 100000, FF_FAIL};
    return Int(0, 2) == 0 ? uint32_t(Int(1, 64)) : sides[Int(0, 8)];
  }
  // Sides start random, width and height below 70 and hardware sizes below 90. Three times in four
  // they are replaced by the real input texture; then, one in six each, the hardware width is
  // halved below the picture width or the handle is zeroed.
  FFGLTextureStruct RandomTexture() {
    FFGLTextureStruct t{Side() % 70, Side() % 70, Side() % 90, Side() % 90, 0};
    if (Int(0, 3) != 0) t = frame_.InputTexture();
    if (Int(0, 5) == 0) t.HardwareWidth = t.Width / 2;  // smaller than the picture
    if (Int(0, 5) == 0) t.Handle = 0;
    return t;
  }

  // A valid structure of the kind `code` takes, with random content, or null.
  FFMixed Input(uint32_t code) {
    // One call in ten gets a null structure, whatever the code.
    if (Int(0, 9) == 0) return ffgl::MixedPointer(nullptr);
    auto p = [](const void* pointer) { return ffgl::MixedPointer(pointer); };
    switch (code) {
      case FF_SET_PARAMETER:
        set_ = {Number(), ffgl::MixedNumber(Number())};
        // Text and file parameters take a string pointer, so their value becomes one; an index
        // past the count keeps the number.
        if (set_.ParameterNumber < textParameters_.size() && textParameters_[set_.ParameterNumber])
          set_.NewParameterValue = ffgl::MixedPointer("fuzz");
        return p(&set_);
      case FF_PROCESS_OPENGL: {
        // Each of the three pointers is null one time in five, the input count is 0 to 3 whatever
        // they hold, and the whole array is null one time in seven.
        for (FFGLTextureStruct& t : textures_) t = RandomTexture();
        for (size_t i = 0; i < 3; ++i) texturePointers_[i] = Int(0, 4) ? &textures_[i] : nullptr;
        process_ = {uint32_t(Int(0, 3)), Int(0, 6) ? texturePointers_ : nullptr, frame_.OutputFramebuffer()};
        return p(&process_);
      }
      case FF_INSTANTIATE_GL:
      case FF_RESIZE: viewport_ = {uint32_t(Int(0, 3)), uint32_t(Int(0, 3)), Side(), Side()}; return p(&viewport_);
      case FF_SET_TIME: {
        // Negative, huge, NaN and infinite times besides ordinary ones.
        const double times[] = {0.0, -5.0, 1e300, 123456.789, NAN, INFINITY, -INFINITY, double(Int(0, 100)) / 7.0};
        time_ = times[Int(0, 7)];
        return p(&time_);
      }
      case FF_GET_PARAMETER_ELEMENT_NAME:
      case FF_GET_PARAMETER_ELEMENT_VALUE:
      case FF_GET_SEPARATOR_ELEMENT_INDEX:
      case FF_GET_FILE_PARAMETER_EXTENSION: pair_ = {Number(), Number()}; return p(&pair_);
      case FF_SET_PARAMETER_ELEMENT_VALUE: element_ = {Number(), Number(), ffgl::MixedNumber(Number())}; return p(&element_);
      case FF_SET_BEATINFO: beat_ = {ffgl::FloatOf(ffgl::MixedNumber(Number())), float(Int(-2, 2)) * 0.6f}; return p(&beat_);
      case FF_SET_HOSTINFO: hostInfo_ = {Int(0, 1) ? "fuzz host" : nullptr, Int(0, 1) ? "1.0" : nullptr}; return p(&hostInfo_);
      case FF_GET_RANGE: range_ = {Number(), {0, 0}}; return p(&range_);
      case FF_GET_THUMBNAIL: thumbnail_ = {0, 0, nullptr}; return p(&thumbnail_);
      case FF_GET_PARAMETER_EVENTS:
        // At most eight events are asked for, matching `eventBuffer_`, and half the time the
        // buffer is null.
        events_ = {uint32_t(Int(0, 8)), Int(0, 1) ? eventBuffer_ : nullptr};
        return p(&events_);
      case FF_GET_PARAM_GROUP:
      case FF_GET_PARAM_DISPLAY_NAME:
        std::memset(text_, 0, sizeof text_);
        // The buffer is zeroed and the capacity told is 0 to 63, below its 64 bytes.
        string_ = {Number(), {text_, uint32_t(Int(0, int(sizeof text_) - 1))}};
        return p(&string_);
      // Codes without a structure get a bare random number.
      default: return ffgl::MixedNumber(Number());
    }
  }

  // Two in ten null, one in ten a deleted handle, one in ten a pointer the plugin never returned,
  // six in ten a live handle; an empty list gives null.
  FFInstanceID Handle() {
    switch (Int(0, 9)) {
      case 0: case 1: return nullptr;
      case 2: return deleted_.empty() ? nullptr : deleted_[size_t(Int(0, int(deleted_.size()) - 1))];
      case 3: return &notAnInstance_;
      default: return live_.empty() ? nullptr : live_[size_t(Int(0, int(live_.size()) - 1))];
    }
  }

  // Fourteen in twenty any code from 0 to 60, four in twenty one of five frequent codes, two in
  // twenty a code past 60.
  uint32_t Code() {
    const int kind = Int(0, 19);
    if (kind < 14) return uint32_t(Int(0, 60));
    if (kind < 18) {
      const uint32_t frequent[] = {FF_PROCESS_OPENGL, FF_INSTANTIATE_GL, FF_SET_PARAMETER, FF_RESIZE, FF_SET_TIME};
      return frequent[Int(0, 4)];
    }
    return Int(0, 1) ? uint32_t(Int(61, 100000)) : uint32_t(random_());
  }

  void Fuzz(const char* path) {
    host::PluginDriver driver;
    std::string error;
    ASSERT_TRUE(driver.Load(path, &error)) << error;
    ASSERT_TRUE(driver.Initialise());
    const uint32_t count = driver.ParameterCount();
    textParameters_.assign(count, false);
    for (uint32_t i = 0; i < count; ++i) {
      const uint32_t type = driver.CallNumber(FF_GET_PARAMETER_TYPE, i);
      textParameters_[i] = type == FF_TYPE_TEXT || type == FF_TYPE_FILE;
    }
    // Read before the loop so `Side` can offer the limit and one past it.
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture_);
    // An instance outside the fuzzing keeps the shared programs compiled, so instantiations
    // stay quick, and must still draw once the run is over.
    frame_.BindOutput();
    FFInstanceID keeper = driver.Instantiate(frame_.OutputViewport());
    ASSERT_NE(keeper, nullptr);
    // Without the variables a run uses seed 1 and 1500 calls, so every run repeats.
    const unsigned long seed = EnvironmentNumber("VYR_FUZZ_SEED", 1);
    const unsigned long calls = EnvironmentNumber("VYR_FUZZ_CALLS", 1500);
    random_.seed(seed);
    // The loop stops at the first failure, so the trace names the call that broke.
    for (unsigned long n = 0; n < calls && !HasFailure(); ++n) {
      const uint32_t code = Code();
      const FFMixed input = Input(code);
      FFInstanceID handle = Handle();
      // The skip comes after the draws, so a skipped call still uses up its random numbers, and at
      // most three fuzzed instances live besides the keeper.
      if (code == FF_INSTANTIATE_GL && live_.size() >= 3) continue;  // compiles are slow on this driver
      // Found before the call, since de-instantiation removes the handle.
      const bool live = std::find(live_.begin(), live_.end(), handle) != live_.end();
      SCOPED_TRACE("seed " + std::to_string(seed) + ", call " + std::to_string(n) + ", code " + std::to_string(code));
      FFMixed result{};
      frame_.BindOutput();
      for (const std::string& v : checker_.Run("code " + std::to_string(code), [&] { result = driver.Call(code, input, handle); }))
        ADD_FAILURE() << v;
      if (!IsAssigned(code)) {
        EXPECT_EQ(result.UIntValue, FF_FAIL) << "an unknown or retired code";
      }
      if (kInstanceCodes.count(code) && !live) {
        EXPECT_EQ(result.UIntValue, FF_FAIL) << "no live instance";
      }
      // Only a pointer that `IsFailedPointer` rejects is left out of the live list.
      if (code == FF_INSTANTIATE_GL && !host::IsFailedPointer(result.PointerValue)) live_.push_back(result.PointerValue);
      if (code == FF_DEINSTANTIATE_GL && live) {
        EXPECT_EQ(result.UIntValue, FF_SUCCESS) << "de-instantiating a live instance";
        // The handle moves to the deleted list so later calls pass it stale.
        live_.erase(std::find(live_.begin(), live_.end(), handle));
        deleted_.push_back(handle);
      }
      // `live_` and the keeper are not cleared, so later calls reach instances that outlived a
      // de-initialise.
      if (code == FF_DEINITIALISE) driver.Initialise();  // a host loads the plugin again
    }
    frame_.BindOutput();
    // Instances still live are de-instantiated under the checker.
    for (FFInstanceID instance : live_) {
      for (const std::string& v : checker_.Run("teardown", [&] { EXPECT_TRUE(driver.Deinstantiate(instance)); }))
        ADD_FAILURE() << v;
    }
    live_.clear();
    deleted_.clear();
    FFGLTextureStruct input = frame_.InputTexture();
    // The keeper must still draw a frame and de-instantiate cleanly after all the fuzzed calls.
    for (const std::string& v : checker_.Run("keeper", [&] {
           EXPECT_TRUE(driver.ProcessFrame(keeper, {&input}, frame_.OutputFramebuffer()));
           EXPECT_TRUE(driver.Deinstantiate(keeper));
         }))
      ADD_FAILURE() << v;
    EXPECT_TRUE(driver.Deinitialise());
    EXPECT_NO_GL_ERROR("the fuzzed calls");
  }

  host::FrameHost frame_;
  host::ContractChecker checker_;
  std::mt19937_64 random_;
  GLint maxTexture_ = 0;
  std::vector<bool> textParameters_;
  std::vector<FFInstanceID> live_, deleted_;
  // Its address is a handle the plugin never gave out.
  int notAnInstance_ = 0;
  // Storage of the structures handed to the plugin; valid for the call.
  SetParameterStruct set_{};
  FFGLTextureStruct textures_[3] = {};
  // Point into `textures_` or are null; `process_` refers to this array.
  FFGLTextureStruct* texturePointers_[3] = {};
  ProcessOpenGLStruct process_{};
  FFGLViewportStruct viewport_{};
  double time_ = 0.0;
  GetParameterElementNameStruct pair_{};
  SetParameterElementValueStruct element_{};
  SetBeatinfoStruct beat_{};
  SetHostinfoStruct hostInfo_{};
  GetRangeStruct range_{};
  GetThumbnailStruct thumbnail_{};
  ParamEventStruct eventBuffer_[8] = {};
  GetParamEventsStruct events_{};
  char text_[64] = {};
  GetStringStruct string_{};
};

// The same fuzz run against each of three plugin binaries.
TEST_F(PluginEntryFuzzGLTest, LumiveilAnswersRandomCallsSafely) { Fuzz(VYRLUMIVEIL_PATH); }

TEST_F(PluginEntryFuzzGLTest, PersonKeyAnswersRandomCallsSafely) { Fuzz(VYRPERSONKEY_PATH); }

TEST_F(PluginEntryFuzzGLTest, KitTestEffectAnswersRandomCallsSafely) { Fuzz(VYRTESTEFFECT_PATH); }

}  // namespace
}  // namespace vyr::test
