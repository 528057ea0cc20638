// Milliseconds per frame of the debris render pass (production) and of its per-pixel reference,
// against a plain copy of the effect frame in the same run, at 1920x1080 and 3840x2160 with
// 96 live "Sparks" pieces. Usage: vyr_debris_render_bench [frames [reference frames]]
// (defaults 5 and 1; 0 reference frames leaves the reference out).
#include <GL/glew.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "framework/debris/debris_material.h"
#include "framework/debris/debris_render_pass.h"
#include "framework/gpu/render_target.h"
#include "host/core/copy_pass.h"
#include "host/core/headless_gl_context.h"
#include "kit/ffglex/FFGLScopedBindings.h"
#include "tests/support/debris_scene.h"

namespace {

using vyr::test::DebrisPieces;

// Every slot alive and moving, spread over the frame like a burst of sparks.
DebrisPieces LiveSparks(std::mt19937& random) {
  DebrisPieces pieces = vyr::test::RandomPieces(random);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  for (vyr::test::DebrisPiece& p : pieces) {
    p.life = 0.2f + 0.8f * unit(random);
    p.size = 0.004f + 0.006f * unit(random);
    p.x = 0.1f + 0.8f * unit(random);
    p.y = 0.1f + 0.8f * unit(random);
  }
  return pieces;
}

// `warmUp`: one untimed frame first (a first use that allocates). Every frame is finished
// before the next: a software renderer drops a full-screen draw that the next one covers.
template <class Draw>
double MillisecondsPerFrame(int frames, bool warmUp, Draw draw) {
  if (warmUp) draw();
  glFinish();
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < frames; ++i) {
    draw();
    glFinish();
  }
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / frames;
}

}  // namespace

int main(int argc, char** argv) {
  int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  int referenceFrames = argc > 2 ? std::max(0, std::atoi(argv[2])) : 1;
  vyr::host::HeadlessGLContext context;
  std::string error;
  if (!context.Create(&error)) {
    std::fprintf(stderr, "no GL context: %s\n", error.c_str());
    return 1;
  }
  std::printf("debris render bench: %s, %d frames, glFinish timing\n", context.RendererString().c_str(), frames);
  std::printf("%-10s %10s %12s %14s %10s %12s\n", "size", "copy ms", "pass ms", "reference ms", "pass/copy",
              "ref/copy");
  std::fflush(stdout);
  ffglex::FFGLScreenQuad quad;
  vyr::debris::DebrisRenderPass pass;
  vyr::test::DebrisRenderReference reference;
  vyr::host::CopyPass copy;
  std::mt19937 random(7);
  auto buildStart = std::chrono::steady_clock::now();
  const bool built = quad.Initialise() && pass.Init();
  glFinish();
  const double buildMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - buildStart).count();
  if (!built || !reference.Init() || !copy.Create(&error)) {
    std::fprintf(stderr, "programs failed to build\n");
    return 1;
  }
  std::printf("building the pass's programs: %.0f ms\n", buildMs);
  const vyr::debris::DebrisMaterial& sparks = vyr::debris::DebrisMaterials()[vyr::debris::kSparksRow];
  const int sizes[][2] = {{1920, 1080}, {3840, 2160}};
  int status = 0;
  for (const auto& size : sizes) {
    vyr::test::DebrisScene scene;
    vyr::gpu::RenderTarget output;
    if (!scene.Create(size[0], size[1], random) ||
        !output.Create(uint32_t(size[0]), uint32_t(size[1]), GL_RGBA8)) {
      std::fprintf(stderr, "targets failed at %dx%d\n", size[0], size[1]);
      status = 1;
    } else {
      scene.SetEffect(vyr::test::EffectKind::kPartial, random);
      scene.SetPieces(LiveSparks(random));
      const GLint viewport[4] = {0, 0, size[0], size[1]};
      ffglex::ScopedFBOBinding target(output.Framebuffer());
      auto inputs = scene.Inputs(sparks, 2.0f, 1.0f / 60.0f);
      const FFGLTextureStruct effect{uint32_t(size[0]), uint32_t(size[1]), uint32_t(size[0]), uint32_t(size[1]),
                                     scene.Effect().Texture()};
      glViewport(0, 0, size[0], size[1]);
      double copyMs = MillisecondsPerFrame(frames, true, [&] { copy.Draw(effect); });
      double passMs = MillisecondsPerFrame(frames, true, [&] { pass.Run(quad, inputs, viewport); });
      // The reference allocates nothing; on a software renderer one frame of it takes minutes.
      double referenceMs =
          referenceFrames == 0
              ? 0.0
              : MillisecondsPerFrame(referenceFrames, false, [&] { reference.Run(quad, inputs, viewport); });
      std::printf("%4dx%-5d %10.2f %12.2f %14.2f %10.1f %12.1f\n", size[0], size[1], copyMs, passMs, referenceMs,
                  passMs / copyMs, referenceMs / copyMs);
      std::fflush(stdout);
    }
    output.Destroy();
    scene.Destroy();
  }
  pass.Clean();
  reference.Clean();
  copy.Destroy();
  quad.Release();
  context.Destroy();
  return status;
}
