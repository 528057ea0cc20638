// A host's interface thread asks an instance about its parameters while the render thread
// makes and deletes instances. Every answer comes from a live instance or is a failure;
// the sanitizer build turns any touch of a deleted instance into a failed run.
#include <atomic>
#include <cstring>
#include <memory>
#include <thread>

#include "kit/FFGLDispatcher.h"
#include "kit/FFGLMixed.h"
#include "kit/FFGLPlugin.h"
#include "kit/FFGLPluginInfo.h"
#include "kit/ffglqs/FFGLParams.h"
#include "tests/support/gl_test.h"

namespace vyr::test {
namespace {

constexpr float kDefaultValue = 0.5f;
constexpr float kSetValue = 0.25f;

// An instance with no GL work of its own, so that instances come and go fast.
class QuickInstance : public CFFGLPlugin {
 public:
  QuickInstance() {
    AddParamObject(std::make_shared<ffglqs::ParamRange>("Amount", 0.0f, 1.0f, kDefaultValue));
    SetParamDisplayName(0, "Amount Shown", false);
  }
  FFResult InitGL(const FFGLViewportStruct&) override { return FF_SUCCESS; }
  FFResult DeInitGL() override { return FF_SUCCESS; }
  FFResult ProcessOpenGL(ProcessOpenGLStruct&) override { return FF_SUCCESS; }
};

FFUInt32 MakeQuickInstance(CFFGLPlugin** instance) {
  *instance = new QuickInstance();
  return FF_SUCCESS;
}

class KitDispatcherThreadsGLTest : public GLTest {};

TEST_F(KitDispatcherThreadsGLTest, QueriesFromAnotherThreadNeverReachADeletedInstance) {
  const CFFGLPluginInfo info(MakeQuickInstance, {"TQIK", "Quick Instance", 2, 1, 1, 0, FF_EFFECT, "", ""});
  ffgl::Dispatcher dispatcher(&info);
  ASSERT_EQ(dispatcher.Call(FF_INITIALISE_V2, ffgl::MixedNumber(0), nullptr).UIntValue, FF_SUCCESS);

  std::atomic<void*> latest{nullptr};
  std::atomic<bool> done{false};
  std::atomic<long> answered{0}, wrong{0};
  std::thread interfaceThread([&] {
    char name[32];
    GetStringStruct request{0, {name, sizeof name - 1}};
    while (!done.load()) {
      void* handle = latest.load();
      if (!handle) continue;
      const FFMixed value = dispatcher.Call(FF_GET_PARAMETER, ffgl::MixedNumber(0), handle);
      // Its text lives in the instance, so only a host that keeps the instance may read it.
      dispatcher.Call(FF_GET_PARAMETER_DISPLAY, ffgl::MixedNumber(0), handle);
      std::memset(name, 0, sizeof name);
      const FFMixed named = dispatcher.Call(FF_GET_PARAM_DISPLAY_NAME, ffgl::MixedPointer(&request), handle);
      // Each call either fails (the instance is gone) or answers as a live instance would:
      // its default, or the value set (a new instance may reuse a deleted one's address).
      if (value.UIntValue != FF_FAIL) {
        ++answered;
        if (ffgl::FloatOf(value) != kSetValue && ffgl::FloatOf(value) != kDefaultValue) ++wrong;
      }
      if (named.UIntValue == FF_SUCCESS && std::strcmp(name, "Amount Shown") != 0) ++wrong;
    }
  });

  const FFGLViewportStruct viewport{0, 0, 16, 16};
  SetParameterStruct set{0, ffgl::MixedFloat(kSetValue)};
  double seconds = 0.0;
  // A busy machine may leave the other thread unscheduled for a while: go on until it has
  // seen enough live instances.
  for (int cycle = 0; cycle < 20000 || (answered.load() < 200 && cycle < 500000); ++cycle) {
    void* handle = dispatcher.Call(FF_INSTANTIATE_GL, ffgl::MixedPointer(&viewport), nullptr).PointerValue;
    ASSERT_NE(handle, nullptr);
    ASSERT_NE(reinterpret_cast<uintptr_t>(handle), uintptr_t(FF_FAIL));
    ASSERT_EQ(dispatcher.Call(FF_SET_PARAMETER, ffgl::MixedPointer(&set), handle).UIntValue, FF_SUCCESS);
    latest.store(handle);
    // A few frames' worth of host calls, so the other thread finds the instance alive.
    for (int call = 0; call < 10; ++call) {
      seconds += 1.0 / 60.0;
      dispatcher.Call(FF_SET_TIME, ffgl::MixedPointer(&seconds), handle);
    }
    ASSERT_EQ(dispatcher.Call(FF_DEINSTANTIATE_GL, ffgl::MixedNumber(0), handle).UIntValue, FF_SUCCESS);
  }
  done.store(true);
  interfaceThread.join();
  EXPECT_GT(answered.load(), 0) << "the threads never overlapped";
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_EQ(dispatcher.Call(FF_DEINITIALISE, ffgl::MixedNumber(0), nullptr).UIntValue, FF_SUCCESS);
}

}  // namespace
}  // namespace vyr::test
