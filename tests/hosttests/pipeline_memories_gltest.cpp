// The pre-pass, the effect memory and the echo history through plugMain, for a look that
// turns all three on: the main program reads this frame's pre-pass and memory, the memory
// reads this frame's pre-pass, and the echo textures and ages are those of the captures made
// by the rules of the history (a frame at least the interval after the last capture goes into
// the next slot; a first frame or a gap above 1.5 s fills every slot).
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/hosttests/pipeline_host_fixture.h"

namespace vyr::test {
namespace {

constexpr int kWidth = 64, kHeight = 32;  // eight bands of 8 pixels
constexpr int kEchoFrames = 3;
constexpr double kInterval = 0.09;

// The input's red for frame `id`: exact in 8 bits.
float Red(int id) { return float(id % 16) * 17.0f / 255.0f; }

// The echo history as the design states it, for the test's own times.
class EchoRing {
 public:
  void Frame(double now, int id) {
    const double d = now - lastCapture_;
    if (lastCapture_ < 0 || d < 0 || d > 1.5) {
      for (int s = 0; s < kEchoFrames; ++s) slots_[size_t(s)] = {id, now};
      write_ = 0;
    } else if (d >= kInterval) {
      slots_[size_t(write_)] = {id, now};
      write_ = (write_ + 1) % kEchoFrames;
    } else {
      return;
    }
    lastCapture_ = now;
  }
  // Frame id and age of echoTex<i>.
  std::pair<int, float> Echo(int i, double now) const {
    const int k = std::min(i, kEchoFrames - 1);
    const Slot& slot = slots_[size_t(((write_ - 1 - k) % kEchoFrames + kEchoFrames) % kEchoFrames)];
    return {slot.id, float(std::max(now - slot.captured, 0.0))};
  }

 private:
  struct Slot {
    int id = 0;
    double captured = 0;
  };
  std::array<Slot, kEchoFrames> slots_;
  int write_ = 0;
  double lastCapture_ = -1;
};

class PipelineMemoriesGLTest : public PipelineHostGLTest {
 protected:
  const char* PluginPath() const override { return VYRMEMORYFIXTURE_PATH; }

  void ShowFrame(int id) {
    std::vector<uint8_t> rgba(size_t(kWidth) * kHeight * 4, 0);
    for (size_t i = 0; i < rgba.size(); i += 4) {
      rgba[i] = uint8_t(std::lround(Red(id) * 255.0f));
      rgba[i + 3] = 255;
    }
    frame_.UploadInput(rgba);
  }
};

TEST_F(PipelineMemoriesGLTest, MainSeesThisFramesPrePassAndMemoryAndTheEchoesOfItsCaptures) {
  MakeFrame(kWidth, kHeight);
  FFInstanceID instance = Instantiate();
  EchoRing ring;
  // 30 frames a second (a capture every third frame), a 2 s gap, then on again.
  std::vector<double> times;
  for (int n = 0; n < 14; ++n) times.push_back(1.0 + n / 30.0);
  for (int n = 0; n < 5; ++n) times.push_back(3.6 + n / 30.0);
  int withOlderEchoes = 0;
  for (size_t f = 0; f < times.size(); ++f) {
    SCOPED_TRACE("frame " + std::to_string(f));
    const int id = int(f);
    const double now = times[f];
    ShowFrame(id);
    ASSERT_TRUE(Process(instance, now));
    ring.Frame(now, id);
    const Picture out = Output();
    const int row = kHeight / 2;
    auto pixel = [&](int band, int offset) { return out.At(band * 8 + offset, row); };
    // The output is half float; the memory and the pre-pass hold 16-bit floats.
    constexpr float kTolerance = 2e-3f;
    for (int offset : {2, 5}) {
      const float u = (0 * 8 + offset + 0.5f) / kWidth;
      const float* pre = pixel(0, offset);
      EXPECT_NEAR(pre[0], Red(id), kTolerance) << "the pre-pass of this frame";
      EXPECT_NEAR(pre[1], u, kTolerance);
      EXPECT_NEAR(pre[2], 0.5f, kTolerance);
      const float* memory = pixel(1, offset);
      EXPECT_NEAR(memory[0], Red(id), kTolerance) << "the memory read this frame's pre-pass";
      EXPECT_NEAR(memory[1], 1.0f - (8 + offset + 0.5f) / kWidth, kTolerance);
      EXPECT_NEAR(memory[2], 0.25f, kTolerance);
    }
    float ages[4];
    for (int i = 0; i < 4; ++i) {
      const auto [shown, age] = ring.Echo(i, now);
      ages[i] = age;
      EXPECT_NEAR(pixel(2 + i, 4)[0], Red(shown), kTolerance) << "echoTex" << i << " holds frame " << shown;
      withOlderEchoes += i > 0 && shown != id ? 1 : 0;
    }
    EXPECT_NEAR(pixel(6, 4)[0], 2.0f * ages[0], kTolerance) << "echoAge[0]";
    EXPECT_NEAR(pixel(6, 4)[1], 2.0f * ages[1], kTolerance) << "echoAge[1]";
    EXPECT_NEAR(pixel(6, 4)[2], 2.0f * ages[2], kTolerance) << "echoAge[2]";
    EXPECT_NEAR(pixel(7, 4)[0], 2.0f * ages[3], kTolerance) << "echoAge[3]";
    EXPECT_NEAR(pixel(7, 4)[1], kEchoFrames / 4.0f, kTolerance) << "echoCount";
  }
  EXPECT_GT(withOlderEchoes, 20);
}

}  // namespace
}  // namespace vyr::test
