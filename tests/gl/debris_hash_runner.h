#pragma once
// The debris hash as the GPU computes it: h21 of many argument pairs in one draw, and the
// spawn candidates drawn from it.
#include <utility>
#include <vector>

#include "framework/debris/debris_programs.h"
#include "tests/support/glsl_runner.h"

namespace vyr::test {

// h21(a, b) for each pair, in order. Needs the test context current.
inline std::vector<float> GpuHash(GlslRunner& runner, const std::vector<std::pair<float, float>>& arguments) {
  static const char* kBody = R"(
uniform sampler2D cases;
out vec4 fragColor;
void main() {
  vec4 c = texelFetch(cases, ivec2(gl_FragCoord.xy), 0);
  fragColor = vec4(h21(c.x, c.y), 0.0, 0.0, 1.0);
}
)";
  std::vector<float> values;
  if (!runner.Build(debris::DebrisProgramText(kBody))) return values;
  constexpr int kRow = 1024;
  for (size_t first = 0; first < arguments.size(); first += kRow) {
    const size_t count = std::min(arguments.size() - first, size_t(kRow));
    std::vector<Rgba> cases;
    for (size_t i = 0; i < count; ++i) cases.push_back({arguments[first + i].first, arguments[first + i].second, 0, 0});
    runner.SetTexture("cases", 0, CaseRow(cases));
    const FloatImage out = runner.Run(int(count), 1);
    for (size_t i = 0; i < count; ++i) values.push_back(out.At(int(i), 0)[0]);
  }
  return values;
}

// The 24 candidate points a free slot tries in a frame of `seed`, as the physics program draws
// them: slot i's candidates are elements 24 i to 24 i + 23.
inline std::vector<std::pair<float, float>> GpuSpawnCandidates(GlslRunner& runner, float seed, int slots) {
  static const char* kBody = R"(
uniform float seed;
out vec4 fragColor;
void main() {
  float fi = floor(gl_FragCoord.y);
  float k = floor(gl_FragCoord.x);
  fragColor = vec4(h21(fi * 1.37 + k, seed * 1.1), h21(k * 2.11 + fi, seed * 1.7 + 3.0), 0.0, 1.0);
}
)";
  std::vector<std::pair<float, float>> points;
  if (!runner.Build(debris::DebrisProgramText(kBody))) return points;
  runner.SetFloat("seed", seed);
  const FloatImage out = runner.Run(24, slots);
  for (int i = 0; i < slots; ++i)
    for (int k = 0; k < 24; ++k) points.push_back({out.At(k, i)[0], out.At(k, i)[1]});
  return points;
}

}  // namespace vyr::test
