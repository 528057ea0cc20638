// Hosts that send their time in milliseconds see what hosts that send seconds see, and
// hosts that send seconds see what they saw before the unit was worked out.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/hosttests/pipeline_host_fixture.h"

namespace vyr::test {
namespace {

constexpr int kWidth = 96;
constexpr int kHeight = 54;
// The output is half float: one 8-bit step plus the half-float spacing near 1.
constexpr float kOneByteStep = 1.0f / 255.0f + 1.0f / 1024.0f;

// One host frame: the performer's pose at `performer` seconds, and the host time in seconds
// sent before it (none: the host makes no set-time call).
struct HostFrame {
  double performer;
  std::optional<double> hostSeconds;
};

std::vector<HostFrame> Steady(double fps, int count, double start = 0.0) {
  std::vector<HostFrame> frames;
  for (int i = 0; i < count; ++i) frames.push_back({start + i / fps, start + i / fps});
  return frames;
}

// 30 frames per second where frame i shows host time at(i).
template <class At>
std::vector<HostFrame> Timed(int count, At at) {
  std::vector<HostFrame> frames;
  for (int i = 0; i < count; ++i) frames.push_back({at(i), at(i)});
  return frames;
}

std::vector<HostFrame> Pause() {
  return Timed(12, [](int i) { return (i < 5 ? i : i < 8 ? 4 : i - 3) / 30.0; });
}
std::vector<HostFrame> BackwardsScrub() {
  return Timed(12, [](int i) { return i < 6 ? i / 30.0 : 0.05 + (i - 6) / 30.0; });
}
std::vector<HostFrame> Stall() {
  return Timed(12, [](int i) { return i / 30.0 + (i < 6 ? 0.0 : 5.0); });
}
std::vector<HostFrame> NoTime() {
  std::vector<HostFrame> frames;
  for (int i = 0; i < 4; ++i) frames.push_back({1.0 + i / 30.0, std::nullopt});
  return frames;
}

// The lines the plugin sends through the host's log callback while it lives.
class LogCapture {
 public:
  LogCapture() {
    host::PluginDriver::SetLogSink([this](const std::string& line) {
      std::lock_guard<std::mutex> lock(mutex_);
      lines_.push_back(line);
    });
  }
  ~LogCapture() { host::PluginDriver::SetLogSink(nullptr); }
  std::vector<std::string> Take() {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::exchange(lines_, {});
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> lines_;
};

class PipelineTimeUnitGLTest : public PipelineHostGLTest {
 protected:
  void SetUp() override {
    PipelineHostGLTest::SetUp();
    MakeFrame(kWidth, kHeight);
    // An idle instance keeps the shared programs linked between the runs' instances.
    Instantiate();
  }

  // A fresh instance with long trails driven through `frames`, the host time multiplied by
  // `unitsPerSecond` (1000: a host that sends milliseconds); every output read back.
  std::vector<Picture> Run(const std::vector<HostFrame>& frames, double unitsPerSecond) {
    FFInstanceID instance = Instantiate();
    Set(instance, "Trail", 1.0f);
    FFGLTextureStruct input = frame_.InputTexture();
    std::vector<Picture> outputs;
    for (const HostFrame& f : frames) {
      ShowPerformer(f.performer);
      if (f.hostSeconds) {
        EXPECT_TRUE(driver_.SetTime(instance, *f.hostSeconds * unitsPerSecond));
      }
      EXPECT_TRUE(ProcessUntimed(instance, {&input}));
      outputs.push_back(Output());
    }
    Deinstantiate(instance);
    return outputs;
  }
};

// Largest channel difference and the share of channels differing by more than one step.
struct Difference {
  float largest = 0.0f;
  double shareAboveOneStep = 0.0;
};

Difference Compare(const Picture& a, const Picture& b) {
  Difference d;
  size_t above = 0;
  for (size_t i = 0; i < a.rgba.size(); ++i) {
    const float delta = std::fabs(a.rgba[i] - b.rgba[i]);
    d.largest = std::fmax(d.largest, delta);
    above += delta > kOneByteStep ? 1 : 0;
  }
  d.shareAboveOneStep = double(above) / double(a.rgba.size());
  return d;
}

TEST_F(PipelineTimeUnitGLTest, MillisecondHostsSeeTheFramesOfSecondHostsFromTheThirdFrame) {
  struct Case {
    const char* name;
    std::vector<HostFrame> frames;
    bool sendsTime;
  };
  // The runs start at host time 0. The demo clock's `time` of the first frame is the host
  // time in a unit not known yet, the same in both units only at 0; the memory would keep
  // that frame's grain and sparkle until "Trail" 1 lets it fade, about a second. The wall
  // clock of a live host does not follow the host time and has no such first frame.
  const Case cases[] = {
      {"30 fps", Steady(30.0, 8), true},       {"60 fps", Steady(60.0, 10), true},
      {"144 fps", Steady(144.0, 16), true},    {"a pause", Pause(), true},
      {"a backwards scrub", BackwardsScrub(), true}, {"a 5 s stall", Stall(), true},
      {"no host time", NoTime(), false},
  };
  LogCapture log;
  for (const Case& c : cases) {
    const std::vector<Picture> seconds = Run(c.frames, 1.0);
    const std::vector<std::string> secondsLog = log.Take();
    const std::vector<Picture> milliseconds = Run(c.frames, 1000.0);
    const std::vector<std::string> millisecondsLog = log.Take();

    for (size_t f = 2; f < c.frames.size(); ++f) {
      const Difference d = Compare(seconds[f], milliseconds[f]);
      ASSERT_LE(d.largest, kOneByteStep) << c.name << ", frame " << f << ": " << d.shareAboveOneStep * 100.0
                                         << " % of the channels differ by more than one step";
    }
    // The unit is told once and never changes, whatever the host does with its time later.
    if (!c.sendsTime) {
      EXPECT_TRUE(secondsLog.empty() && millisecondsLog.empty()) << c.name << ": no time, nothing to tell";
      continue;
    }
    ASSERT_EQ(secondsLog.size(), 1u) << c.name;
    ASSERT_EQ(millisecondsLog.size(), 1u) << c.name;
    EXPECT_EQ(secondsLog[0], "Vyr Lumiveil: host time arrives in seconds.") << c.name;
    EXPECT_EQ(millisecondsLog[0], "Vyr Lumiveil: host time arrives in milliseconds; converting to seconds.")
        << c.name;
  }
}

// FNV-1a over the bits of every channel of every frame.
uint64_t HashFrames(const std::vector<Picture>& frames) {
  uint64_t hash = 14695981039346656037ull;
  for (const Picture& p : frames) {
    for (float v : p.rgba) {
      uint32_t bits;
      std::memcpy(&bits, &v, sizeof bits);
      for (int byte = 0; byte < 4; ++byte) {
        hash ^= (bits >> (8 * byte)) & 0xffu;
        hash *= 1099511628211ull;
      }
    }
  }
  return hash;
}

// A host that sends seconds: steady frames, a pause, a step back and a 5 s stall.
std::vector<HostFrame> SecondsHostRun() {
  return Timed(20, [](int i) {
    if (i < 6) return 1.0 + i / 30.0;
    if (i < 9) return 1.0 + 5 / 30.0;  // paused
    if (i < 14) return 0.5 + (i - 9) / 30.0;  // scrubbed back
    return 6.0 + (i - 14) / 30.0;  // after a stall
  });
}

TEST_F(PipelineTimeUnitGLTest, SecondHostsSeeTheFramesTheySawBeforeTheUnitWasWorkedOut) {
  // This hash is of the frames this same test rendered with the plugin built from the code
  // before hosts sending milliseconds were recognised, on Mesa llvmpipe (Debian 12), taken
  // again with that code's field passes reading their texel-centre taps unfiltered (which
  // moves the last bits of some channels). Any difference at all, even in the last bit of
  // one channel, fails.
  constexpr uint64_t kFramesBeforeUnitDetection = 0x8a4b0106868404fdull;
  const std::vector<Picture> frames = Run(SecondsHostRun(), 1.0);
  EXPECT_EQ(HashFrames(frames), kFramesBeforeUnitDetection) << std::hex << HashFrames(frames);
}

}  // namespace
}  // namespace vyr::test
