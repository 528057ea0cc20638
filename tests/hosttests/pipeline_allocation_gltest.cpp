// After its first frames at a stable size the plugin renders without touching the heap.
// This binary's global operator new and malloc count the calls made on the test's thread
// while counting is on; the plugin is loaded from its own binary and allocates through them.
// The GL driver mallocs inside GL calls on the same thread, so malloc calls are told apart
// by the binary they return to. Linux only: the Windows DLL links its C++ runtime
// statically, so no host can see its allocations.
// AddressSanitizer owns malloc itself: the counting stands aside in a sanitizer build.
#if defined(__linux__) && !defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>

#include "tests/hosttests/pipeline_host_fixture.h"

extern "C" void* __libc_malloc(size_t size);

namespace {

thread_local bool countingOnThisThread = false;
std::atomic<int> operatorNewCalls{0};
std::atomic<int> mallocCalls{0};
constexpr int kCallersKept = 4096;  // the driver mallocs several hundred times a frame with debris on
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

class PipelineAllocationGLTest : public PipelineHostGLTest {
 protected:
  // Six steady frames at each render scale, with and without debris, after four to settle; a frame on which the
  // performance log wrote its line (`logFile` grew) may allocate.
  void ExpectSteadyFramesAllocateNothing(const std::string& logFile = "") {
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
      int news = 0, pluginMallocs = 0, driverMallocs = 0, lineFrames = 0;
      for (int f = 4; f < 10; ++f) {
        ShowPerformer(FrameTime(f));
        EXPECT_TRUE(driver_.SetTime(instance, FrameTime(f)));
        BindHostOutput();
        const long logBefore = FileSize(logFile);
        operatorNewCalls = 0;
        mallocCalls = 0;
        countingOnThisThread = true;
        const bool succeeded = driver_.ProcessFrame(instance, inputs, frame_.OutputFramebuffer());
        countingOnThisThread = false;
        EXPECT_TRUE(succeeded);
        if (FileSize(logFile) != logBefore) {
          ++lineFrames;
          continue;
        }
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
      std::printf("render scale option %.0f, material %.0f: 6 frames (%d writing a log line), %d new, %d malloc "
                  "from the plugin, %d from the driver\n",
                  renderScale, c.material, lineFrames, news, pluginMallocs, driverMallocs);
      Deinstantiate(instance);
    }
  }

  static long FileSize(const std::string& path) {
    if (path.empty()) return -1;
    struct stat status {};
    return stat(path.c_str(), &status) == 0 ? long(status.st_size) : -1;
  }
};

TEST_F(PipelineAllocationGLTest, StableFramesAllocateNothing) { ExpectSteadyFramesAllocateNothing(); }

TEST_F(PipelineAllocationGLTest, StableFramesAllocateNothingWithBothDiagnosticsOn) {
  // The log writes into a folder of the test's own; both switches are read as the module loads.
  char home[] = "/tmp/vyr_allocation_XXXXXX";
  ASSERT_NE(mkdtemp(home), nullptr);
  const std::string folder = std::string(home) + "/Documents/VyrFX/";
  std::filesystem::create_directories(folder);
  const char* savedHome = getenv("HOME");
  const std::string previousHome = savedHome ? savedHome : "";
  setenv("HOME", home, 1);
  setenv("FX_PERF", "1", 1);
  setenv("FX_PASS_TIMES", "1", 1);
  ASSERT_TRUE(driver_.Deinitialise());
  std::string error;
  ASSERT_TRUE(driver_.Load(VYRLUMIVEIL_PATH, &error)) << error;
  ASSERT_TRUE(driver_.Initialise());

  ExpectSteadyFramesAllocateNothing(folder + "perf.log");

  unsetenv("FX_PERF");
  unsetenv("FX_PASS_TIMES");
  if (savedHome) setenv("HOME", previousHome.c_str(), 1);
  else unsetenv("HOME");
  std::filesystem::remove_all(home);
}

}  // namespace
}  // namespace vyr::test

#endif  // __linux__
