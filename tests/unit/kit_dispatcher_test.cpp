// The kit's plugMain dispatcher driven in-process, on a small effect that needs no GL.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "kit/FFGLDispatcher.h"
#include "kit/FFGLLog.h"
#include "kit/FFGLMixed.h"
#include "kit/FFGLPluginInfo.h"
#include "kit/ffglqs/FFGLEffect.h"

namespace {

// Globals raised by ListedEffect's constructor and destructor, so tests can count the objects the
// dispatcher creates and destroys; SetUp clears them.
int constructed = 0;
int destroyed = 0;

// A test effect with one range parameter and one option. RaiseValueEvent exposes the protected
// event raiser so the event test can queue a value event.
class ListedEffect : public ffglqs::Effect {
 public:
  ListedEffect() {
    ++constructed;
    // Range -2..8 with default 5; "Light Body" is what the group queries below return for
    // parameter 0.
    AddParam(std::make_shared<ffglqs::ParamRange>("Glow_Amount", -2.0f, 8.0f, 5.0f, "Light Body"));
    // Three labels valued 0..2, with index 1 ("Hard") as the default.
    AddParam(std::make_shared<ffglqs::ParamOption>("Mode", std::vector<std::string>{"Soft", "Hard", "Off"}, 1));
    // With false here, the event test finds no event pending after construction, while the later
    // call with true does queue one.
    SetParamDisplayName(0, "Glow Amount", false);
  }
  ~ListedEffect() override { ++destroyed; }
  void RaiseValueEvent(unsigned index) { RaiseParamEvent(index, FF_EVENT_FLAG_VALUE); }
};

using ffgl::FloatOf;

FFMixed Number(uint32_t value) { return ffgl::MixedNumber(value); }
FFMixed PointerTo(const void* pointer) { return ffgl::MixedPointer(pointer); }

class KitDispatcherTest : public ::testing::Test {
 protected:
  void SetUp() override { constructed = destroyed = 0; }

  // A null instance is the handle used for global calls.
  FFMixed Call(uint32_t code, FFMixed input, FFInstanceID instance = nullptr) {
    return dispatcher.Call(code, input, instance);
  }
  uint32_t CallNumber(uint32_t code, uint32_t input, FFInstanceID instance = nullptr) {
    return Call(code, Number(input), instance).UIntValue;
  }
  // The prototype, reached the way no host can: it is the only instance the test makes.
  ListedEffect* Prototype() {
    // Initialise builds the prototype through Factory, which records it in lastMade. The prototype
    // is read from there because no dispatcher call returns it.
    EXPECT_EQ(CallNumber(FF_INITIALISE_V2, 0), FF_SUCCESS);
    return lastMade;
  }

  // Static because Factory is a plain function pointer with no fixture object to reach.
  static ListedEffect* lastMade;
  static FFUInt32 Factory(CFFGLPlugin** instance) {
    *instance = lastMade = new ListedEffect();
    return FF_SUCCESS;
  }

  // Identity fields: ID "TST1", a name of exactly 16 characters, API 2.1, plugin version 1.0,
  // effect type, and empty description and about texts.
  CFFGLPluginInfo info{Factory, {"TST1", "A Name Of 16 Chr", 2, 1, 1, 0, FF_EFFECT, "", ""}};
  // A member, so each test gets a fresh dispatcher and prototype.
  ffgl::Dispatcher dispatcher{&info};
};

ListedEffect* KitDispatcherTest::lastMade = nullptr;

TEST_F(KitDispatcherTest, IdentityIsAnsweredBeforeInitialiseWithoutConstructingAnything) {
  // Fixed-size ID and name fields are compared by length, since the 16-character name fills its
  // field.
  const auto* identity = static_cast<const PluginInfoStruct*>(Call(FF_GET_INFO, Number(0)).PointerValue);
  ASSERT_NE(identity, nullptr);
  EXPECT_EQ(identity->APIMajorVersion, 2u);
  EXPECT_EQ(identity->APIMinorVersion, 1u);
  EXPECT_EQ(std::string(identity->PluginUniqueID, 4), "TST1");
  EXPECT_EQ(std::string(identity->PluginName, 16), "A Name Of 16 Chr");
  EXPECT_EQ(identity->PluginType, FF_EFFECT);

  const auto* extended =
      static_cast<const PluginExtendedInfoStruct*>(Call(FF_GET_EXTENDED_INFO, Number(0)).PointerValue);
  ASSERT_NE(extended, nullptr);
  EXPECT_EQ(extended->PluginMajorVersion, 1u);
  EXPECT_EQ(extended->PluginMinorVersion, 0u);
  EXPECT_STREQ(extended->Description, "");
  EXPECT_STREQ(extended->About, "");
  EXPECT_EQ(extended->FreeFrameExtendedDataSize, 0u);
  EXPECT_EQ(extended->FreeFrameExtendedDataBlock, nullptr);
  // Both identity queries are answered from the info alone, without building an effect.
  EXPECT_EQ(constructed, 0);
}

TEST_F(KitDispatcherTest, OnePrototypeLivesFromTheFirstQueryUntilDeinitialise) {
  // A parameter query before initialise already builds the prototype, and a second initialise
  // reuses it. Deinitialise destroys it, and the next initialise builds a new one.
  EXPECT_EQ(CallNumber(FF_GET_NUM_PARAMETERS, 0), 2u);  // a query before initialise makes it
  EXPECT_EQ(CallNumber(FF_INITIALISE_V2, 0), FF_SUCCESS);
  EXPECT_EQ(CallNumber(FF_INITIALISE_V2, 0), FF_SUCCESS);
  EXPECT_EQ(constructed, 1);
  EXPECT_EQ(CallNumber(FF_DEINITIALISE, 0), FF_SUCCESS);
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(CallNumber(FF_INITIALISE_V2, 0), FF_SUCCESS);
  EXPECT_EQ(constructed, 2);
}

TEST_F(KitDispatcherTest, RetiredAndUnassignedCodesFail) {
  // Each code here, including 0xFFFFFFFF, must return FF_FAIL.
  for (uint32_t code : {1u, 3u, 11u, 12u, 14u, 24u, 30u, 52u, 999u, 0xFFFFFFFFu}) {
    const FFMixed result = Call(code, Number(0));
    EXPECT_EQ(result.UIntValue, FF_FAIL) << "code " << code;
  }
}

TEST_F(KitDispatcherTest, CapabilitiesOfAOneInputEffect) {
  struct Case {
    uint32_t capability;
    uint32_t answer;
  };
  // Each pair is a capability code and the answer the dispatcher must give for this one-input
  // effect.
  for (Case c : {Case{5, 1}, Case{10, 1}, Case{11, 1}, Case{16, 0}, Case{0, 0}, Case{4, 0}, Case{15, 0}, Case{77, 0}}) {
    EXPECT_EQ(CallNumber(FF_GET_PLUGIN_CAPS, c.capability), c.answer) << "capability " << c.capability;
  }
}

TEST_F(KitDispatcherTest, RangeAndOptionParametersDescribeThemselves) {
  EXPECT_STREQ(static_cast<const char*>(Call(FF_GET_PARAMETER_NAME, Number(0)).PointerValue), "Glow_Amount");
  EXPECT_STREQ(static_cast<const char*>(Call(FF_GET_PARAMETER_NAME, Number(1)).PointerValue), "Mode");
  EXPECT_EQ(CallNumber(FF_GET_PARAMETER_TYPE, 0), FF_TYPE_STANDARD);
  EXPECT_EQ(CallNumber(FF_GET_PARAMETER_TYPE, 1), FF_TYPE_OPTION);
  // Ranged values travel in their own units: the default is outside 0..1 and unclamped.
  EXPECT_EQ(FloatOf(Call(FF_GET_PARAMETER_DEFAULT, Number(0))), 5.0f);
  // The option's default is its index 1, sent as a float.
  EXPECT_EQ(FloatOf(Call(FF_GET_PARAMETER_DEFAULT, Number(1))), 1.0f);

  // The call fills range.range for the parameter named in the struct's first field.
  GetRangeStruct range{0, {0, 0}};
  ASSERT_EQ(Call(FF_GET_RANGE, PointerTo(&range)).UIntValue, FF_SUCCESS);
  EXPECT_EQ(range.range.min, -2.0f);
  EXPECT_EQ(range.range.max, 8.0f);
  range.parameterNumber = 1;
  ASSERT_EQ(Call(FF_GET_RANGE, PointerTo(&range)).UIntValue, FF_SUCCESS);
  EXPECT_EQ(range.range.min, 0.0f);
  // An option's range runs from 0 to its entry count minus one.
  EXPECT_EQ(range.range.max, 2.0f);

  ASSERT_EQ(CallNumber(FF_GET_NUM_PARAMETER_ELEMENTS, 1), 3u);
  const char* labels[] = {"Soft", "Hard", "Off"};
  for (uint32_t e = 0; e < 3; ++e) {
    GetParameterElementNameStruct element{1, e};
    EXPECT_STREQ(static_cast<const char*>(Call(FF_GET_PARAMETER_ELEMENT_NAME, PointerTo(&element)).PointerValue),
                 labels[e]);
    EXPECT_EQ(FloatOf(Call(FF_GET_PARAMETER_ELEMENT_VALUE, PointerTo(&element))), float(e));
  }
  // Element 3 is one past the last of three.
  GetParameterElementNameStruct pastLast{1, 3};
  EXPECT_EQ(Call(FF_GET_PARAMETER_ELEMENT_NAME, PointerTo(&pastLast)).UIntValue, FF_FAIL);
  EXPECT_EQ(Call(FF_GET_PARAMETER_ELEMENT_VALUE, PointerTo(&pastLast)).UIntValue, FF_FAIL);
}

TEST_F(KitDispatcherTest, DisplayNameIsCopiedWithoutTerminatorAndEmptyWhenUnset) {
  char buffer[32] = {};
  // The room given is one byte less than the zeroed buffer, so the last byte stays a terminator,
  // because the kit writes none.
  GetStringStruct request{0, {buffer, sizeof buffer - 1}};
  ASSERT_EQ(Call(FF_GET_PARAM_DISPLAY_NAME, PointerTo(&request)).UIntValue, FF_SUCCESS);
  EXPECT_STREQ(buffer, "Glow Amount");

  char small[6];
  std::memset(small, '#', sizeof small);
  request.stringBuffer = {small, 4};
  ASSERT_EQ(Call(FF_GET_PARAM_DISPLAY_NAME, PointerTo(&request)).UIntValue, FF_SUCCESS);
  // With room 4, "Glow" is copied and the two bytes after it keep their '#'.
  EXPECT_EQ(std::string(small, 6), "Glow##");

  std::memset(buffer, 0, sizeof buffer);
  request = GetStringStruct{1, {buffer, sizeof buffer - 1}};
  ASSERT_EQ(Call(FF_GET_PARAM_DISPLAY_NAME, PointerTo(&request)).UIntValue, FF_SUCCESS);
  // Parameter 1 has no display name, so the pre-zeroed buffer reads as empty.
  EXPECT_STREQ(buffer, "");  // the host then shows the name
}

TEST_F(KitDispatcherTest, GroupIsEmptyAndWritesNoByte) {
  char buffer[8];
  std::memset(buffer, '#', sizeof buffer);
  // The option has no group, so success leaves every byte as it was.
  GetStringStruct request{1, {buffer, sizeof buffer}};
  ASSERT_EQ(Call(FF_GET_PARAM_GROUP, PointerTo(&request)).UIntValue, FF_SUCCESS);
  EXPECT_EQ(std::string(buffer, sizeof buffer), "########");
}

TEST_F(KitDispatcherTest, GroupIsCopiedUpToTheRoomGivenWithoutTerminator) {
  struct Case {
    uint32_t maxToWrite;
    const char* written;  // the 12-byte buffer afterwards
  };
  // Worked: "Light Body" has 10 characters, so room 11 or 10 copies all of them and leaves the
  // last two '#'. Room 5 copies "Light" and room 1 copies "L".
  for (Case c : {Case{11, "Light Body##"}, Case{10, "Light Body##"}, Case{5, "Light#######"}, Case{1, "L###########"}}) {
    char buffer[12];
    std::memset(buffer, '#', sizeof buffer);
    GetStringStruct request{0, {buffer, c.maxToWrite}};
    ASSERT_EQ(Call(FF_GET_PARAM_GROUP, PointerTo(&request)).UIntValue, FF_SUCCESS) << "room " << c.maxToWrite;
    EXPECT_EQ(std::string(buffer, sizeof buffer), c.written) << "room " << c.maxToWrite;
  }
}

TEST_F(KitDispatcherTest, ValueDisplayShowsTheNumberOrTheChosenLabel) {
  // A range value shows three decimals, and an option shows the label of its current index.
  EXPECT_STREQ(static_cast<const char*>(Call(FF_GET_PARAMETER_DISPLAY, Number(0)).PointerValue), "5.000");
  EXPECT_STREQ(static_cast<const char*>(Call(FF_GET_PARAMETER_DISPLAY, Number(1)).PointerValue), "Hard");
}

TEST_F(KitDispatcherTest, SetParameterAtTheCountFailsAndChangesNothing) {
  ListedEffect* instance = Prototype();
  ASSERT_NE(instance, nullptr);
  // The prototype is never in the handle set, so the manager's setter is driven directly,
  // as the dispatcher's SET_PARAMETER drives an instance's.
  EXPECT_EQ(instance->SetFloatParameter(2, 1.0f), FF_FAIL);
  EXPECT_EQ(instance->SetFloatParameter(0xFFFFFFFFu, 1.0f), FF_FAIL);
  // Both parameters still hold their defaults after the failed sets.
  EXPECT_EQ(instance->GetParam(0)->GetValue(), 5.0f);
  EXPECT_EQ(instance->GetParam(1)->GetValue(), 1.0f);
  float value = 0;
  EXPECT_EQ(instance->GetFloatParameter(2, &value), FF_FAIL);
}

TEST_F(KitDispatcherTest, OptionStoresTheNearestIndexOrZeroWhenItIsNoValidIndex) {
  ffglqs::ParamOption option("Mode", {"A", "B", "C"}, 2);
  struct Case {
    float sent;
    float stored;
  };
  // Values below the count of 3 round to an index within 0..2: 2.9 gives 2, 1.6 gives 2, 1.4 gives
  // 1 and 0.5 gives 1. Values of 3 or more, negative values, NaN and infinity store 0.
  for (Case c : {Case{1.0f, 1.0f}, Case{2.0f, 2.0f}, Case{3.0f, 0.0f}, Case{4.5f, 0.0f}, Case{2.9f, 2.0f},
                 Case{1.6f, 2.0f}, Case{1.4f, 1.0f}, Case{0.5f, 1.0f}, Case{0.2f, 0.0f},
                 Case{-1.0f, 0.0f}, Case{-0.2f, 0.0f}, Case{NAN, 0.0f}, Case{INFINITY, 0.0f}}) {
    // Resetting to 2 first means an expected 0 can only come from the value just sent, not from
    // the previous case.
    option.SetValue(2.0f);
    option.SetValue(c.sent);
    EXPECT_EQ(option.GetValue(), c.stored) << "sent " << c.sent;
  }
}

TEST_F(KitDispatcherTest, RangeStoresWhatTheHostSends) {
  ffglqs::ParamRange range("Glow", 0.0f, 1.5f, 0.8f);
  range.SetValue(1.25f);
  EXPECT_EQ(range.GetValue(), 1.25f);
  EXPECT_EQ(range.GetDefault(), 0.8f);
}

TEST_F(KitDispatcherTest, TriggerIsSeenByOneFrameOnly) {
  ffglqs::ParamTrigger trigger("Burst");
  EXPECT_EQ(trigger.GetType(), FF_TYPE_EVENT);
  trigger.SetValue(1.0f);
  EXPECT_EQ(trigger.GetValue(), 1.0f);
  // EndFrame clears the trigger, so a value sent once is read by a single frame.
  trigger.EndFrame();
  EXPECT_EQ(trigger.GetValue(), 0.0f);
}

TEST_F(KitDispatcherTest, InstanceCallsWithoutALiveHandleFail) {
  ListedEffect* prototype = Prototype();
  // An address the kit never issued as an instance.
  int notAnInstance = 0;
  SetParameterStruct set{0, ffgl::MixedFloat(1.0f)};
  double seconds = 1.0;
  SetBeatinfoStruct beat{120.0f, 0.5f};
  FFGLViewportStruct viewport{0, 0, 64, 64};
  GetParamEventsStruct events{0, nullptr};
  ProcessOpenGLStruct frame{0, nullptr, 0};
  SetHostinfoStruct host{"h", "1"};
  SetParameterElementValueStruct element{0, 0, ffgl::MixedFloat(1.0f)};
  struct Case {
    uint32_t code;
    FFMixed input;
  };
  // Each call gets a well-formed input, so only the handle can make it fail.
  const Case cases[] = {
      {FF_SET_PARAMETER, PointerTo(&set)},    {FF_GET_PARAMETER, Number(0)},
      {FF_GET_INPUT_STATUS, Number(0)},       {FF_PROCESS_OPENGL, PointerTo(&frame)},
      {FF_DEINSTANTIATE_GL, Number(0)},       {FF_SET_TIME, PointerTo(&seconds)},
      {FF_CONNECT, Number(0)},                {FF_DISCONNECT, Number(0)},
      {FF_RESIZE, PointerTo(&viewport)},      {FF_SET_BEATINFO, PointerTo(&beat)},
      {FF_SET_HOSTINFO, PointerTo(&host)},    {FF_SET_SAMPLERATE, Number(44100)},
      {FF_GET_PARAMETER_EVENTS, PointerTo(&events)}, {FF_ENABLE_PLUGIN_CAP, Number(16)},
      {FF_SET_PARAMETER_ELEMENT_VALUE, PointerTo(&element)},
  };
  // Null, a pointer the kit never handed out, and the prototype (never a host instance).
  for (FFInstanceID handle : {static_cast<void*>(nullptr), static_cast<void*>(&notAnInstance),
                              static_cast<void*>(static_cast<CFFGLPlugin*>(prototype))}) {
    for (const Case& c : cases) {
      const FFMixed result = Call(c.code, c.input, handle);
      EXPECT_EQ(result.UIntValue, FF_FAIL) << "code " << c.code << " handle " << handle;
      // The whole pointer-sized result must equal FF_FAIL, so no stray bits sit above the 32-bit
      // value.
      EXPECT_EQ(result.PointerValue, reinterpret_cast<void*>(uintptr_t(FF_FAIL))) << "upper half is zero";
    }
  }
  // None of the set calls reached the prototype.
  EXPECT_EQ(prototype->GetParam(0)->GetValue(), 5.0f);
  // Queries that may name an instance fail for a handle that is not one.
  EXPECT_EQ(CallNumber(FF_GET_NUM_PARAMETER_ELEMENTS, 1, &notAnInstance), FF_FAIL);
}

TEST_F(KitDispatcherTest, NullStructuresFailEvenForGlobalCalls) {
  // Every listed call that reads an input structure must fail on a null pointer.
  for (uint32_t code : {uint32_t(FF_GET_RANGE), uint32_t(FF_GET_PARAMETER_ELEMENT_NAME),
                        uint32_t(FF_GET_PARAMETER_ELEMENT_VALUE), uint32_t(FF_GET_PARAM_DISPLAY_NAME),
                        uint32_t(FF_GET_PARAM_GROUP), uint32_t(FF_INSTANTIATE_GL), uint32_t(FF_GET_THUMBNAIL),
                        uint32_t(FF_GET_FILE_PARAMETER_EXTENSION), uint32_t(FF_GET_SEPARATOR_ELEMENT_INDEX)}) {
    EXPECT_EQ(Call(code, PointerTo(nullptr)).UIntValue, FF_FAIL) << "code " << code;
  }
  for (uint32_t code : {uint32_t(FF_GET_PARAM_DISPLAY_NAME), uint32_t(FF_GET_PARAM_GROUP)}) {
    // A null buffer fails, and so does a real buffer with zero room, which must also stay
    // untouched.
    GetStringStruct noBuffer{0, {nullptr, 10}};
    EXPECT_EQ(Call(code, PointerTo(&noBuffer)).UIntValue, FF_FAIL) << "code " << code;
    char buffer[4] = {'#', '#', '#', '#'};
    GetStringStruct noRoom{0, {buffer, 0}};
    EXPECT_EQ(Call(code, PointerTo(&noRoom)).UIntValue, FF_FAIL) << "code " << code;
    EXPECT_EQ(std::string(buffer, 4), "####") << "code " << code;
  }
}

TEST_F(KitDispatcherTest, OutOfRangeParameterIndicesFail) {
  // Indices 2 and 3 are at and past the count of 2; the large values check that they fail too.
  for (uint32_t index : {2u, 3u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
    for (uint32_t code : {uint32_t(FF_GET_PARAMETER_NAME), uint32_t(FF_GET_PARAMETER_DEFAULT),
                          uint32_t(FF_GET_PARAMETER_DISPLAY), uint32_t(FF_GET_PARAMETER_TYPE),
                          uint32_t(FF_GET_NUM_PARAMETER_ELEMENTS), uint32_t(FF_GET_PARAMETER_USAGE),
                          uint32_t(FF_GET_PARAMETER_VISIBILITY), uint32_t(FF_GET_NUM_FILE_PARAMETER_EXTENSIONS),
                          uint32_t(FF_GET_NUM_ELEMENT_SEPARATORS)}) {
      EXPECT_EQ(CallNumber(code, index), FF_FAIL) << "code " << code << " index " << index;
    }
    GetRangeStruct range{index, {0, 0}};
    EXPECT_EQ(Call(FF_GET_RANGE, PointerTo(&range)).UIntValue, FF_FAIL);
    GetParameterElementNameStruct element{index, 0};
    EXPECT_EQ(Call(FF_GET_PARAMETER_ELEMENT_NAME, PointerTo(&element)).UIntValue, FF_FAIL);
    char buffer[8];
    GetStringStruct name{index, {buffer, 7}};
    EXPECT_EQ(Call(FF_GET_PARAM_DISPLAY_NAME, PointerTo(&name)).UIntValue, FF_FAIL);
    EXPECT_EQ(Call(FF_GET_PARAM_GROUP, PointerTo(&name)).UIntValue, FF_FAIL);
  }
}

TEST_F(KitDispatcherTest, ThumbnailQueryReportsNoneWithZeroSize) {
  // The query fails and zeroes the requested size, so the host sees no thumbnail.
  GetThumbnailStruct thumbnail{160, 120, nullptr};
  EXPECT_EQ(Call(FF_GET_THUMBNAIL, PointerTo(&thumbnail)).UIntValue, FF_FAIL);
  EXPECT_EQ(thumbnail.width, 0u);
  EXPECT_EQ(thumbnail.height, 0u);
}

TEST_F(KitDispatcherTest, EventsAreReportedOnceAndDisplayNamesRaiseNone) {
  ListedEffect* effect = Prototype();
  // A null array with numEvents set acts as a count-only poll. The later reads show that the poll
  // does not consume the pending events.
  GetParamEventsStruct poll{99, nullptr};
  ASSERT_EQ(effect->ConsumeParamEvents(&poll), FF_SUCCESS);
  EXPECT_EQ(poll.numEvents, 0u) << "the constructor's display name raised an event";

  effect->RaiseValueEvent(1);
  effect->SetParamDisplayName(0, "Renamed", true);
  ASSERT_EQ(effect->ConsumeParamEvents(&poll), FF_SUCCESS);
  // The value event raised for parameter 1 and the rename of parameter 0 are both pending.
  ASSERT_EQ(poll.numEvents, 2u);

  std::vector<ParamEventStruct> events(1);
  GetParamEventsStruct read{1, events.data()};
  ASSERT_EQ(effect->ConsumeParamEvents(&read), FF_SUCCESS);
  ASSERT_EQ(read.numEvents, 1u);  // no more than the host's room
  // Parameter 0's display-name event comes out first, although the value event was raised before
  // it.
  EXPECT_EQ(events[0].ParameterNumber, 0u);
  EXPECT_EQ(events[0].eventFlags, uint64_t(FF_EVENT_FLAG_DISPLAY_NAME));
  // numEvents is reset to the room available, because each read overwrites it with the number
  // returned.
  read.numEvents = 1;
  ASSERT_EQ(effect->ConsumeParamEvents(&read), FF_SUCCESS);
  ASSERT_EQ(read.numEvents, 1u);
  EXPECT_EQ(events[0].ParameterNumber, 1u);
  EXPECT_EQ(events[0].eventFlags, uint64_t(FF_EVENT_FLAG_VALUE));
  ASSERT_EQ(effect->ConsumeParamEvents(&poll), FF_SUCCESS);
  EXPECT_EQ(poll.numEvents, 0u);
  EXPECT_EQ(effect->ConsumeParamEvents(nullptr), FF_FAIL);
}

TEST_F(KitDispatcherTest, FailingFactoryFailsInitialiseAndQueries) {
  // A factory that always fails. Initialise, parameter queries that need the prototype, and
  // instantiation must all fail instead of using a missing object.
  CFFGLPluginInfo failing([](CFFGLPlugin**) -> FFUInt32 { return FF_FAIL; },
                          {"TST2", "Broken", 2, 1, 1, 0, FF_EFFECT, "", ""});
  ffgl::Dispatcher broken(&failing);
  EXPECT_EQ(broken.Call(FF_INITIALISE_V2, Number(0), nullptr).UIntValue, FF_FAIL);
  EXPECT_EQ(broken.Call(FF_GET_NUM_PARAMETERS, Number(0), nullptr).UIntValue, FF_FAIL);
  EXPECT_EQ(broken.Call(FF_GET_PARAMETER_NAME, Number(0), nullptr).UIntValue, FF_FAIL);
  FFGLViewportStruct viewport{0, 0, 8, 8};
  EXPECT_EQ(broken.Call(FF_INSTANTIATE_GL, PointerTo(&viewport), nullptr).UIntValue, FF_FAIL);
}

TEST(KitLogCallback, IsStored) {
  // Static so the capture-free lambda, which converts to a function pointer, can set it.
  static bool called = false;
  LogCallbackFunction callback = [](const char*) { called = true; };
  ffgl::StoreLogCallback(callback);
  EXPECT_EQ(ffgl::StoredLogCallback(), callback);
  // Storing a callback does not call it; null is stored again so other tests start without one.
  ffgl::StoreLogCallback(nullptr);
  EXPECT_FALSE(called);
}

}  // namespace
