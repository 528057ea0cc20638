// "Vyr Person Key" through a show at 1920x1080, on clips made from photographs: a cut
// between two performers, pans of 4, 8 and 12 pixels a frame, camera noise of 3/255 on a
// still person. Prints, for each model:
// - cut: the matte on the first frame after the cut against the matte a fresh instance
//   gives on that picture (intersection over union, share of the frame on the wrong side
//   of 0.5), at every "Network Runs"; at "Temporal Smoothing" 1, the frames until the matte
//   has settled (fewer than 0.1 % of the pixels off by more than 0.05);
// - noise: pixels a frame that cross 0.5 on a still person under camera noise, at
//   "Temporal Smoothing" 0, 0.6 (the default) and 1;
// - pans: the share of the person wrong against each frame's own answer, for the default
//   smoothing against none, and for each "Network Runs";
// - cost: milliseconds a frame (glFinish timing) on the 8 px pan, average and dearest, at
//   every "Network Runs", against a plain copy pass of the frame measured in the same run,
//   and the dearest place in the schedule's cycle by its median against the mean place.
// Usage: vyr_person_key_show_bench <VyrPersonKey binary> [model: 0 Full Body, 1 Fast, -1 both]
#include <GL/glew.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "host/core/copy_pass.h"
#include "host/core/frame_host.h"
#include "host/core/gl_state_contract.h"
#include "host/core/headless_gl_context.h"
#include "host/core/plugin_driver.h"
#include "tests/support/person_photos.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWidth = 1920, kHeight = 1080;

using Pixels = std::vector<uint8_t>;  // RGBA8, top row first
using Matte = std::vector<float>;

// The photograph scaled to the frame's height, centred, its edge columns carried out to the
// frame's sides.
Pixels Stage(const vyr::test::Photo& photo) {
  Pixels out(size_t(kWidth) * kHeight * 4);
  const float scale = float(photo.height) / float(kHeight);
  const float left = 0.5f * (float(kWidth) - float(photo.width) / scale);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const float sx = std::clamp((float(x) + 0.5f - left) * scale - 0.5f, 0.0f, float(photo.width - 1));
      const float sy = std::clamp((float(y) + 0.5f) * scale - 0.5f, 0.0f, float(photo.height - 1));
      const int x0 = int(sx), y0 = int(sy);
      const int x1 = std::min(x0 + 1, photo.width - 1), y1 = std::min(y0 + 1, photo.height - 1);
      const float tx = sx - float(x0), ty = sy - float(y0);
      for (int c = 0; c < 4; ++c) {
        auto at = [&](int px, int py) { return float(photo.rgba[(size_t(py) * photo.width + px) * 4 + c]); };
        const float v = (at(x0, y0) * (1 - tx) + at(x1, y0) * tx) * (1 - ty) + (at(x0, y1) * (1 - tx) + at(x1, y1) * tx) * ty;
        out[(size_t(y) * kWidth + x) * 4 + c] = uint8_t(std::lround(v));
      }
    }
  }
  return out;
}

// The stage moved `dx` pixels to the right, its edge column carried in.
Pixels Shifted(const Pixels& stage, int dx) {
  Pixels out(stage.size());
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const int from = std::clamp(x - dx, 0, kWidth - 1);
      std::copy_n(&stage[(size_t(y) * kWidth + from) * 4], 4, &out[(size_t(y) * kWidth + x) * 4]);
    }
  }
  return out;
}

// Camera noise: each colour channel of each pixel plus a normal deviate of sigma/255.
Pixels Noisy(const Pixels& stage, float sigma, std::mt19937& random) {
  std::normal_distribution<float> noise(0.0f, sigma);
  Pixels out(stage);
  for (size_t i = 0; i < out.size(); ++i) {
    if (i % 4 == 3) continue;
    out[i] = uint8_t(std::clamp(std::lround(float(out[i]) + noise(random)), 0L, 255L));
  }
  return out;
}

double Since(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

class Show {
 public:
  bool Open(const std::string& plugin) {
    std::string error;
    if (!context_.Create(&error) || !driver_.Load(plugin, &error) || !driver_.Initialise()) {
      std::fprintf(stderr, "cannot start: %s\n", error.c_str());
      return false;
    }
    std::vector<vyr::host::ParameterInfo> table;
    if (!driver_.GetParameterTable(&table, &error)) return false;
    for (const auto& p : table) index_[p.name] = p.index;
    vyr::host::FrameHostSize size;
    size.inputWidth = size.outputWidth = kWidth;
    size.inputHeight = size.outputHeight = kHeight;
    if (!frame_.Create(size, &error) || !copy_.Create(&error)) {
      std::fprintf(stderr, "cannot start: %s\n", error.c_str());
      return false;
    }
    vyr::host::ResetGLStateToContract();
    return true;
  }
  void Close() {
    copy_.Destroy();
    frame_.Destroy();
    driver_.Deinitialise();
    context_.Destroy();
  }

  FFInstanceID New(const std::map<std::string, float>& settings) {
    frame_.BindOutput();
    FFInstanceID instance = driver_.Instantiate(frame_.OutputViewport());
    for (const auto& [name, value] : settings) driver_.SetParameter(instance, index_.at(name), value);
    return instance;
  }
  void Delete(FFInstanceID instance) {
    frame_.BindOutput();
    driver_.Deinstantiate(instance);
  }

  // Milliseconds of the frame on the GPU and CPU, the input uploaded before the clock starts.
  double Frame(FFInstanceID instance, const Pixels& picture) {
    frame_.UploadInput(picture);
    glFinish();
    const auto start = Clock::now();
    FFGLTextureStruct input = frame_.InputTexture();
    driver_.SetTime(instance, 1.0 + double(frameNumber_++) / 30.0);
    frame_.BindOutput();
    driver_.ProcessFrame(instance, {&input}, frame_.OutputFramebuffer());
    glFinish();
    return Since(start);
  }
  double Copy() {
    glFinish();
    const auto start = Clock::now();
    frame_.BindOutput();
    copy_.Draw(frame_.InputTexture());
    glFinish();
    return Since(start);
  }
  // The output's red channel: the matte under the "Matte" view.
  Matte Output() {
    std::vector<float> rgba;
    frame_.ReadOutput(&rgba);
    Matte matte(rgba.size() / 4);
    for (size_t i = 0; i < matte.size(); ++i) matte[i] = rgba[i * 4];
    return matte;
  }

 private:
  vyr::host::HeadlessGLContext context_;
  vyr::host::PluginDriver driver_;
  vyr::host::FrameHost frame_;
  vyr::host::CopyPass copy_;
  std::map<std::string, uint32_t> index_;
  int frameNumber_ = 0;
};

struct Agreement {
  double iou = 0;
  double wrongShare = 0;  // of the frame, across 0.5
  size_t farOff = 0;      // pixels off by more than 0.05
};

Agreement Compare(const Matte& matte, const Matte& truth) {
  size_t both = 0, either = 0, wrong = 0;
  Agreement a;
  for (size_t i = 0; i < matte.size(); ++i) {
    const bool m = matte[i] > 0.5f, t = truth[i] > 0.5f;
    both += m && t;
    either += m || t;
    wrong += m != t;
    a.farOff += std::fabs(matte[i] - truth[i]) > 0.05f;
  }
  a.iou = either ? double(both) / double(either) : 1.0;
  a.wrongShare = double(wrong) / double(matte.size());
  return a;
}

size_t Crossings(const Matte& a, const Matte& b) {
  size_t n = 0;
  for (size_t i = 0; i < a.size(); ++i) n += (a[i] > 0.5f) != (b[i] > 0.5f);
  return n;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

// The matte a fresh instance gives on its first frame of `picture`.
Matte FreshMatte(Show& show, float model, const Pixels& picture) {
  FFInstanceID instance = show.New({{"Model", model}, {"View", 1}, {"Smoothing", 0}});
  show.Frame(instance, picture);
  Matte matte = show.Output();
  show.Delete(instance);
  return matte;
}

void Cut(Show& show, float model, const Pixels& first, const Pixels& second) {
  const Matte truth = FreshMatte(show, model, second);
  for (int rate = 0; rate < 4; ++rate) {
    // The cut at every place in the schedule's cycle; the worst of them.
    Agreement worst{1.0, 0.0, 0};
    for (int phase = 0; phase <= rate; ++phase) {
      FFInstanceID instance = show.New({{"Model", model}, {"View", 1}, {"Network_Rate", float(rate)}});
      for (int f = 0; f < 4 + phase; ++f) show.Frame(instance, first);
      show.Frame(instance, second);
      const Agreement a = Compare(show.Output(), truth);
      if (a.iou < worst.iou) worst = a;
      show.Delete(instance);
    }
    std::printf("  cut, every %d%s frame: first frame after it, worst place in the cycle: %.3f intersection over union, "
                "%.2f %% of the frame wrong\n",
                rate + 1, rate == 0 ? "" : (rate == 1 ? "nd" : (rate == 2 ? "rd" : "th")), worst.iou, 100 * worst.wrongShare);
  }
  FFInstanceID instance = show.New({{"Model", model}, {"View", 1}, {"Smoothing", 1}});
  for (int f = 0; f < 6; ++f) show.Frame(instance, first);
  int settled = -1;
  Agreement last;
  for (int f = 0; f < 12 && settled < 0; ++f) {
    show.Frame(instance, second);
    last = Compare(show.Output(), truth);
    if (double(last.farOff) < 0.001 * double(kWidth * kHeight)) settled = f;
  }
  std::printf("  cut at Temporal Smoothing 1: settled %s%d frames after it (%zu pixels off by more than 0.05)\n",
              settled < 0 ? "not within " : "", settled < 0 ? 12 : settled, last.farOff);
  show.Delete(instance);
}

void Noise(Show& show, float model, const Pixels& stage) {
  for (float smoothing : {0.0f, 0.6f, 1.0f}) {
    std::mt19937 random(11);
    FFInstanceID instance = show.New({{"Model", model}, {"View", 1}, {"Smoothing", smoothing}});
    std::vector<double> crossings;
    Matte previous;
    for (int f = 0; f < 16; ++f) {
      show.Frame(instance, Noisy(stage, 3.0f, random));
      Matte matte = show.Output();
      if (f >= 6) crossings.push_back(double(Crossings(previous, matte)));
      previous = std::move(matte);
    }
    std::printf("  noise 3/255, still person, Temporal Smoothing %.1f: median %.0f pixels a frame cross 0.5 (of frames 7-16)\n",
                smoothing, Median(crossings));
    show.Delete(instance);
  }
}

// The clip's frames: the stage panned `speed` px a frame, from a little left of centre.
std::vector<Pixels> Pan(const Pixels& stage, int speed, int frames) {
  std::vector<Pixels> clip;
  for (int f = 0; f < frames; ++f) clip.push_back(Shifted(stage, speed * (f - frames / 2)));
  return clip;
}

void Pans(Show& show, float model, const Pixels& stage) {
  for (int speed : {4, 8, 12}) {
    const std::vector<Pixels> clip = Pan(stage, speed, 12);
    std::vector<Matte> truth;
    for (const Pixels& picture : clip) truth.push_back(FreshMatte(show, model, picture));
    auto run = [&](std::map<std::string, float> settings) {
      settings["Model"] = model;
      settings["View"] = 1;
      FFInstanceID instance = show.New(settings);
      double wrong = 0, person = 0;
      for (size_t f = 0; f < clip.size(); ++f) {
        show.Frame(instance, clip[f]);
        const Matte matte = show.Output();
        if (f < 4) continue;
        wrong += double(Crossings(matte, truth[f]));
        for (float t : truth[f]) person += t > 0.5f;
      }
      show.Delete(instance);
      return 100 * wrong / person;
    };
    std::printf("  pan %2d px a frame, %% of the person wrong against each frame's own answer:", speed);
    std::printf(" smoothing 0.6 %.2f, 0 %.2f;", run({}), run({{"Smoothing", 0}}));
    for (int rate = 1; rate < 4; ++rate) std::printf(" every %d: %.2f", rate + 1, run({{"Network_Rate", float(rate)}}));
    std::printf("\n");
  }
}

void Cost(Show& show, float model, const Pixels& stage) {
  const std::vector<Pixels> clip = Pan(stage, 8, 24);
  for (int rate = 0; rate < 4; ++rate) {
    FFInstanceID instance = show.New({{"Model", model}, {"Network_Rate", float(rate)}});
    for (int f = 0; f < 4; ++f) show.Frame(instance, clip[size_t(f)]);  // warm-up
    std::vector<double> ms, copies;
    for (const Pixels& picture : clip) {
      ms.push_back(show.Frame(instance, picture));
      copies.push_back(show.Copy());
    }
    double sum = 0;
    for (double m : ms) sum += m;
    const double average = sum / double(ms.size()), dearest = *std::max_element(ms.begin(), ms.end());
    // Each place in the schedule's cycle by its median, so one frame slowed by the machine's
    // other work does not pass for the schedule's dearest frame.
    std::vector<double> places;
    for (int place = 0; place <= rate; ++place) {
      std::vector<double> at;
      for (size_t f = size_t(place); f < ms.size(); f += size_t(rate + 1)) at.push_back(ms[f]);
      places.push_back(Median(at));
    }
    double placeSum = 0;
    for (double m : places) placeSum += m;
    const double dearestPlace = *std::max_element(places.begin(), places.end());
    std::printf("  cost, every %d: average %.1f ms (%.1fx copy), median %.1f, dearest %.1f = %.2fx the average; "
                "dearest place in the cycle %.1f = %.2fx the places' mean; copy %.2f ms\n",
                rate + 1, average, average / Median(copies), Median(ms), dearest, dearest / average, dearestPlace,
                dearestPlace * double(places.size()) / placeSum, Median(copies));
    std::fflush(stdout);
    show.Delete(instance);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <VyrPersonKey binary> [model: 0, 1, or -1 for both] [parts: cnpt]\n", argv[0]);
    return 2;
  }
  const int onlyModel = argc > 2 ? std::atoi(argv[2]) : -1;
  const std::string parts = argc > 3 ? argv[3] : "cnpt";
  setenv("FX_DEMO_CLOCK", "1", 0);
  std::string error;
  vyr::test::Photo astronaut, camera;
  if (!vyr::test::LoadPhoto(std::string(VYR_SKIMAGE_DATA_DIR) + "/astronaut.png", astronaut, error) ||
      !vyr::test::LoadPhoto(std::string(VYR_SKIMAGE_DATA_DIR) + "/camera.png", camera, error)) {
    std::fprintf(stderr, "photographs: %s\n", error.c_str());
    return 1;
  }
  const Pixels first = Stage(astronaut), second = Stage(camera);
  Show show;
  if (!show.Open(argv[1])) return 1;
  std::printf("person key through a show, 1920x1080: astronaut, then a cut to the cameraman\n");
  for (int model = 0; model < 2; ++model) {
    if (onlyModel >= 0 && model != onlyModel) continue;
    std::printf("%s\n", model == 0 ? "Full Body" : "Fast");
    std::fflush(stdout);
    if (parts.find('c') != std::string::npos) Cut(show, float(model), first, second);
    if (parts.find('n') != std::string::npos) Noise(show, float(model), first);
    if (parts.find('p') != std::string::npos) Pans(show, float(model), first);
    if (parts.find('t') != std::string::npos) Cost(show, float(model), first);
    std::fflush(stdout);
  }
  show.Close();
  return 0;
}
