// Milliseconds per inference of the person network on the GPU, for each model, against a
// plain copy of a 1920x1080 RGBA8 frame in the same run, with the picture at 1920x1080 and
// at 3840x2160 (only the stretch reads the picture, so both should cost the same), its draws
// split for this context's limits and for OpenGL 4.1's minimums. Also the
// time from creating the first network to its first result: run with
// MESA_SHADER_CACHE_DISABLE=true for a cold build. With "stage" instead, the stage mode's
// pose networks alone, from a cold start: each run from its input tensor at its input size
// (the frame never reaches them) against the same copy, and the time from creating the
// first of them (the detector, then each landmark model) to each one's first result, under
// this context's limits and then under OpenGL 4.1's minimums (the detector's deepest tensors
// in two parts). Usage: vyr_person_network_bench [frames] [stage]
#include <GL/glew.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <ctime>
#include <vector>

#include "host/core/copy_pass.h"
#include "host/core/headless_gl_context.h"
#include "framework/gpu/gl_limits.h"
#include "kit/ffglex/FFGLObject.h"
#include "kit/ffglex/FFGLScopedBindings.h"
#include "network/gpu/graph_runner.h"
#include "network/model/model_reader.h"
#include "network/models/embedded_models.h"

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// CPU milliseconds of the whole process: the compiles run on this thread, so on a busy
// machine this stays near what an idle one would take when the wall clock does not.
double ProcessCpuMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return double(now.tv_sec) * 1e3 + double(now.tv_nsec) * 1e-6;
}

// The fastest of `frames` finished frames of each draw after one untimed one, the draws
// taking turns: the machine is shared, and the fastest frame is the one least disturbed;
// taking turns lets every draw see the same spells of load.
template <class... Draws>
std::vector<double> FastestMilliseconds(int frames, Draws... draws) {
  std::vector<double> best(sizeof...(Draws), 1e30);
  (draws(), ...);
  glFinish();
  for (int i = 0; i < frames; ++i) {
    size_t k = 0;
    auto time = [&](auto& draw) {
      auto start = Clock::now();
      draw();
      glFinish();
      best[k] = std::min(best[k], Since(start));
      ++k;
    };
    (time(draws), ...);
  }
  return best;
}

ffglex::GLTexture NoisePicture(int width, int height, std::mt19937& random) {
  std::vector<unsigned char> texels(size_t(width) * size_t(height) * 4);
  std::uniform_int_distribution<int> byte(0, 255);
  for (size_t i = 0; i < texels.size(); ++i) texels[i] = (i % 4 == 3) ? 255 : (unsigned char)byte(random);
  ffglex::GLTexture texture = ffglex::GLTexture::Make();
  ffglex::Scoped2DTextureBinding bind(texture.Name());
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  return texture;
}

// The stage mode's networks as it makes them: the outputs it reads, left as tensors.
int BenchStage(int frames, vyr::host::CopyPass& copy, GLuint copyInputTexture, GLuint copyFramebuffer,
               const vyr::gpu::GLLimits& limits, const char* limitsName) {
  using vyr::network::PoseModel;
  const struct {
    PoseModel model;
    const char* name;
    std::vector<std::string> outputs;
  } models[] = {{PoseModel::Detector, "detector 224x224", {"Identity", "Identity_1"}},
                {PoseModel::LandmarkLite, "lite landmarks 256x256", {"Identity", "Identity_1", "Identity_2"}},
                {PoseModel::LandmarkFull, "full landmarks 256x256", {"Identity", "Identity_1", "Identity_2"}}};
  std::printf("under %s\n", limitsName);
  const auto start = Clock::now();
  const double cpuStart = ProcessCpuMilliseconds();
  std::vector<vyr::network::GraphRunner> runners(3);
  int status = 0;
  for (size_t i = 0; i < 3; ++i) {
    std::string error;
    vyr::network::ModelBytes bytes = vyr::network::EmbeddedModel(models[i].model);
    vyr::network::Graph graph;
    const auto modelStart = Clock::now();
    bool built = vyr::network::ReadModel(bytes.data, bytes.size, graph, error, models[i].outputs) &&
                 runners[i].Create(graph, limits, &error, vyr::network::GraphRunner::OutputForm::Tensors) &&
                 runners[i].RunFromInputTensor();
    glFinish();
    if (!built) {
      std::fprintf(stderr, "%s: %s\n", models[i].name, error.c_str());
      return 1;
    }
    std::printf("%s: %d steps, %d draws, %d programs; read, create and first run %.0f ms; since the first network %.0f ms, %.0f ms of CPU\n",
                models[i].name, runners[i].StepCount(), runners[i].DrawCount(), runners[i].ProgramCount(),
                Since(modelStart), Since(start), ProcessCpuMilliseconds() - cpuStart);
  }
  ffglex::ScopedFBOBinding copyTargetBinding(copyFramebuffer);
  const FFGLTextureStruct copyInput{1920, 1080, 1920, 1080, copyInputTexture};
  const std::vector<double> ms = FastestMilliseconds(
      frames,
      [&] {
        glViewport(0, 0, 1920, 1080);
        copy.Draw(copyInput);
      },
      [&] { runners[0].RunFromInputTensor(); }, [&] { runners[1].RunFromInputTensor(); },
      [&] { runners[2].RunFromInputTensor(); });
  std::printf("  copy 1920x1080 %.2f ms; detector %.2f ms = %.1fx copy; lite landmarks %.2f ms = %.1fx; full landmarks %.2f ms = %.1fx\n",
              ms[0], ms[1], ms[1] / ms[0], ms[2], ms[2] / ms[0], ms[3], ms[3] / ms[0]);
  for (auto& runner : runners) runner.Reset();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
  const bool stage = argc > 2 && std::string(argv[2]) == "stage";
  vyr::host::HeadlessGLContext context;
  std::string error;
  if (!context.Create(&error)) {
    std::fprintf(stderr, "no GL context: %s\n", error.c_str());
    return 1;
  }
  const char* cache = std::getenv("MESA_SHADER_CACHE_DISABLE");
  std::printf("person network bench: %s, fastest of %d frames, glFinish timing, shader cache %s\n",
              context.RendererString().c_str(), frames, cache && std::string(cache) == "true" ? "off" : "on");
  int status = 0;
  {
    std::mt19937 random(5);
    ffglex::GLTexture hd = NoisePicture(1920, 1080, random);
    ffglex::GLTexture uhd = NoisePicture(3840, 2160, random);
    ffglex::GLTexture copyTarget = NoisePicture(1920, 1080, random);
    ffglex::GLFramebuffer copyFramebuffer = ffglex::GLFramebuffer::Make();
    vyr::host::CopyPass copy;
    if (!copy.Create(&error)) {
      std::fprintf(stderr, "copy pass: %s\n", error.c_str());
      return 1;
    }
    if (stage) {
      ffglex::ScopedFBOBinding copyTargetBinding(copyFramebuffer.Name());
      glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, copyTarget.Name(), 0);
      const vyr::gpu::GLLimits context = vyr::gpu::QueryGLLimits();
      status = BenchStage(frames, copy, hd.Name(), copyFramebuffer.Name(), context, "context limits") |
               BenchStage(frames, copy, hd.Name(), copyFramebuffer.Name(),
                          vyr::gpu::Narrowest(context, vyr::gpu::GL41Minimums()), "GL 4.1 minimums");
    }
    const struct {
      vyr::network::PersonModel model;
      const char* name;
    } models[] = {{vyr::network::PersonModel::Fast, "144x256"}, {vyr::network::PersonModel::FullBody, "256x256"}};
    const struct {
      vyr::gpu::GLLimits limits;
      const char* name;
    } limitSets[] = {{vyr::gpu::QueryGLLimits(), "context limits"},
                     {vyr::gpu::Narrowest(vyr::gpu::QueryGLLimits(), vyr::gpu::GL41Minimums()), "GL 4.1 minimums"}};
    bool first = true;
    for (const auto& l : limitSets) {
      if (stage) break;
      for (const auto& m : models) {
        vyr::network::ModelBytes bytes = vyr::network::EmbeddedModel(m.model);
        vyr::network::Graph graph;
        if (!vyr::network::ReadModel(bytes.data, bytes.size, graph, error)) {
          std::fprintf(stderr, "model %s: %s\n", m.name, error.c_str());
          status = 1;
          continue;
        }
        vyr::network::GraphRunner runner;
        auto start = Clock::now();
        const double cpuStart = ProcessCpuMilliseconds();
        bool built = runner.Create(graph, l.limits, &error);
        glFinish();
        double createMs = Since(start);
        built = built && runner.Run(hd.Name(), 1.0f, 1.0f);
        glFinish();
        double buildMs = Since(start);
        double buildCpuMs = ProcessCpuMilliseconds() - cpuStart;
        if (!built) {
          std::fprintf(stderr, "network %s: %s\n", m.name, error.c_str());
          status = 1;
          continue;
        }
        std::printf("%s, %s: %d steps, %d draws, %d programs; %s create and first run %.0f ms, %.0f ms of CPU (create alone %.0f ms)\n",
                    m.name, l.name, runner.StepCount(),
                    runner.DrawCount(), runner.ProgramCount(), first ? "first" : "second", buildMs, buildCpuMs, createMs);
        first = false;
        ffglex::ScopedFBOBinding copyTargetBinding(copyFramebuffer.Name());
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, copyTarget.Name(), 0);
        const FFGLTextureStruct copyInput{1920, 1080, 1920, 1080, hd.Name()};
        const std::vector<double> ms = FastestMilliseconds(
            frames,
            [&] {
              glViewport(0, 0, 1920, 1080);
              copy.Draw(copyInput);
            },
            [&] { runner.Run(hd.Name(), 1.0f, 1.0f); }, [&] { runner.Run(uhd.Name(), 1.0f, 1.0f); });
        const double copyMs = ms[0], hdMs = ms[1], uhdMs = ms[2];
        std::printf("  copy 1920x1080 %.2f ms; network on 1920x1080 %.2f ms = %.2fx copy; on 3840x2160 %.2f ms = %.2fx\n",
                    copyMs, hdMs, hdMs / copyMs, uhdMs, uhdMs / copyMs);
        std::fflush(stdout);
        runner.Reset();
      }
    }
    copy.Destroy();
  }
  context.Destroy();
  return status;
}
