// After its first frames at a stable size the plugin renders without touching the heap.
// This binary's global operator new and malloc count the calls made on the test's thread
// while counting is on; the plugin is loaded from its own binary and allocates through them.
// The GL driver mallocs inside GL calls on the same thread, so malloc calls are told apart
// by the binary they return to. Linux only: the Windows DLL links its C++ runtime
// statically, so no host can see its allocations.
#if defined(__linux__)
#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "tests/hosttests/pipeline_host_fixture.h"

extern "C" void* __libc_malloc(size_t size);

namespace {

thread_local bool countingOnThisThread = false;
std::atomic<int> operatorNewCalls{0};
std::atomic<int> mallocCalls{0};
constexpr int kCallersKept = 512;
void* mallocCallers[kCallersKept];

void* CountedNew(size_t size) {
  if (countingOnThisThread) ++operatorNewCalls;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(size_t size) { return CountedNew(size); }
void* operator new[](size_t size) { return CountedNew(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  if (countingOnThisThread) ++operatorNewCalls;
  return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
  if (countingOnThisThread) ++operatorNewCalls;
  return std::malloc(size == 0 ? 1 : size);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }

extern "C" void* malloc(size_t size) {
  if (countingOnThisThread) {
    const int call = mallocCalls++;
    if (call < kCallersKept) mallocCallers[call] = __builtin_return_address(0);
  }
  return __libc_malloc(size);
}

namespace vyr::test {
namespace {

// The binary a code address belongs to.
std::string BinaryOf(const void* address) {
  Dl_info info{};
  return dladdr(address, &info) && info.dli_fname ? info.dli_fname : "?";
}

class PipelineAllocationGLTest : public PipelineHostGLTest {};

TEST_F(PipelineAllocationGLTest, StableFramesAllocateNothing) {
  MakeFrame(96, 54);
  struct Case {
    float renderScale;
    float material;  // 9: "Sparks" at "Debris" 1
  };
  for (const Case& c : {Case{0.0f, 0.0f}, Case{2.0f, 0.0f}, Case{0.0f, 9.0f}, Case{2.0f, 9.0f}}) {
    const float renderScale = c.renderScale;
    // The counters see the plugin: its instantiation builds program texts.
    operatorNewCalls = 0;
    countingOnThisThread = true;
    FFInstanceID instance = Instantiate();
    countingOnThisThread = false;
    ASSERT_GT(operatorNewCalls, 0);
    Set(instance, "Render_Scale", renderScale);
    Set(instance, "Motion_Mode", 1.0f);  // every pass of the schedule runs
    Set(instance, "Material", c.material);
    Set(instance, "Debris", 1.0f);
    for (int f = 0; f < 4; ++f) RenderPerformerFrame(instance, FrameTime(f));

    FFGLTextureStruct input = frame_.InputTexture();
    std::vector<FFGLTextureStruct*> inputs{&input};
    int news = 0, pluginMallocs = 0, driverMallocs = 0;
    for (int f = 4; f < 10; ++f) {
      ShowPerformer(FrameTime(f));
      EXPECT_TRUE(driver_.SetTime(instance, FrameTime(f)));
      BindHostOutput();
      operatorNewCalls = 0;
      mallocCalls = 0;
      countingOnThisThread = true;
      const bool succeeded = driver_.ProcessFrame(instance, inputs, frame_.OutputFramebuffer());
      countingOnThisThread = false;
      EXPECT_TRUE(succeeded);
      news += operatorNewCalls;
      ASSERT_LE(mallocCalls, kCallersKept);
      for (int i = 0; i < mallocCalls; ++i) {
        const std::string binary = BinaryOf(mallocCallers[i]);
        if (binary.find("VyrLumiveil") != std::string::npos) {
          ++pluginMallocs;
        } else {
          ++driverMallocs;
        }
      }
    }
    EXPECT_EQ(news, 0) << "operator new calls in 6 frames";
    EXPECT_EQ(pluginMallocs, 0) << "malloc calls from the plugin in 6 frames";
    std::printf("render scale option %.0f, material %.0f: 6 frames, %d new, %d malloc from the plugin, "
                "%d from the driver\n",
                renderScale, c.material, news, pluginMallocs, driverMallocs);
    Deinstantiate(instance);
  }
}

}  // namespace
}  // namespace vyr::test

#endif  // __linux__
