// The stage mode's pose networks on the GPU: the detector and both landmark models run from
// an input tensor of a photograph and compared, output by output, with the CPU reference of
// the same graph, with the draws split for this context's limits and for GL 4.1's minimums.
// One test per model: the reference of a whole model takes about a second.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "framework/gpu/gl_limits.h"
#include "network/gpu/graph_runner.h"
#include "network/models/embedded_models.h"
#include "personkey/stage/pose_network.h"
#include "tests/support/embedded_graph.h"
#include "tests/support/gl_test.h"
#include "tests/support/limit_sets.h"
#include "tests/support/network_reference.h"
#include "tests/support/person_photos.h"

namespace vyr::test {
namespace {

using network::PoseModel;
using network::Shape;
using network::Tensor;

struct ModelCase {
  PoseModel model;
  const char* name;
  std::vector<std::string> outputs;  // as PoseNetwork keeps them
  std::string photo;
};

// The photograph stretched to the model's input: RGB in [0, 1] for the landmark models,
// [-1, 1] for the detector.
Tensor PhotoInput(const ModelCase& c, const Shape& shape) {
  Photo photo;
  std::string error;
  EXPECT_TRUE(LoadPhoto(c.photo, photo, error)) << error;
  Tensor input = reference::PrepareInput(photo.rgba, photo.width, photo.height, shape.h, shape.w);
  if (c.model == PoseModel::Detector) {
    for (float& v : input.values) v = v * 2.0f - 1.0f;
  }
  return input;
}

// The input tensor written as another pass would: layer 0, row 0 the top, alpha unused.
void WriteInput(GLuint texture, const Tensor& input) {
  const Shape& s = input.shape;
  std::vector<float> texels(size_t(s.w) * size_t(s.h) * 4, 1.0f);
  for (size_t p = 0; p < size_t(s.w) * size_t(s.h); ++p) {
    for (size_t c = 0; c < 3; ++c) texels[p * 4 + c] = input.values[p * 3 + c];
  }
  GLint previous = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D_ARRAY, &previous);
  glBindTexture(GL_TEXTURE_2D_ARRAY, texture);
  glTexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, 0, 0, 0, s.w, s.h, 1, GL_RGBA, GL_FLOAT, texels.data());
  glBindTexture(GL_TEXTURE_2D_ARRAY, GLuint(previous));
}

std::vector<float> ReadTensor(GLuint texture, const Shape& shape) {
  GLint storedW = 0, storedH = 0, layers = 0, previous = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D_ARRAY, &previous);
  glBindTexture(GL_TEXTURE_2D_ARRAY, texture);
  glGetTexLevelParameteriv(GL_TEXTURE_2D_ARRAY, 0, GL_TEXTURE_WIDTH, &storedW);
  glGetTexLevelParameteriv(GL_TEXTURE_2D_ARRAY, 0, GL_TEXTURE_HEIGHT, &storedH);
  glGetTexLevelParameteriv(GL_TEXTURE_2D_ARRAY, 0, GL_TEXTURE_DEPTH, &layers);
  std::vector<float> texels(size_t(storedW) * size_t(storedH) * size_t(layers) * 4);
  glGetTexImage(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA, GL_FLOAT, texels.data());
  glBindTexture(GL_TEXTURE_2D_ARRAY, GLuint(previous));
  std::vector<float> values(size_t(shape.Count()));
  for (int y = 0; y < shape.h; ++y) {
    for (int x = 0; x < shape.w; ++x) {
      for (int c = 0; c < shape.c; ++c) {
        const size_t texel = (size_t(c / 4) * size_t(storedH) + size_t(y)) * size_t(storedW) + size_t(x);
        values[(size_t(y) * size_t(shape.w) + size_t(x)) * size_t(shape.c) + size_t(c)] = texels[texel * 4 + size_t(c % 4)];
      }
    }
  }
  return values;
}

class PoseNetworkGLTest : public GLTest, public ::testing::WithParamInterface<ModelCase> {};

// Each output of a run against the reference, as the stage mode reads it; the worst error
// relative to the bound's scale.
double CompareOutputs(const personkey::stage::PoseNetwork& network, const ModelCase& c, const network::Graph& graph,
                      const std::vector<Tensor>& expected) {
  double worst = 0.0;
  for (size_t k = 0; k < graph.outputs.size(); ++k) {
    SCOPED_TRACE(c.outputs[k]);
    const Tensor& want = expected[size_t(graph.outputs[k])];
    const std::vector<float> got = ReadTensor(network.Output(int(k)), want.shape);
    EXPECT_EQ(got.size(), want.values.size());
    if (got.size() != want.values.size()) return 1e30;
    // The segmentation's logits reach a thousand: sums of terms that large cancel to small
    // logits with errors relative to the output's scale, not to their own value. What the
    // stage mode reads of them, the probability, is held to 1e-3 itself.
    const bool logits = c.outputs[k] == "Identity_2";
    double scale = 1.0;
    for (float v : want.values) scale = std::max(scale, double(std::fabs(v)));
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_TRUE(std::isfinite(got[i])) << "at " << i;
      const double error = std::fabs(got[i] - want.values[i]);
      if (logits) {
        const auto probability = [](double v) { return 1.0 / (1.0 + std::exp(-v)); };
        EXPECT_LE(error, 1e-3 * scale) << "at " << i;
        EXPECT_NEAR(probability(got[i]), probability(want.values[i]), 1e-3) << "at " << i;
        worst = std::max(worst, error / scale);
      } else {
        // float32 sums of a hundred layers in another order; landmarks are in pixels (to 256).
        const double magnitude = std::max(1.0, double(std::fabs(want.values[i])));
        EXPECT_LE(error, 1e-3 * magnitude) << "at " << i;
        worst = std::max(worst, error / magnitude);
      }
      if (!std::isfinite(got[i]) || error > 1e-3 * scale) return 1e30;  // one value says enough
    }
  }
  return worst;
}

TEST_P(PoseNetworkGLTest, MatchesTheReferenceOnAPhotograph) {
  const ModelCase& c = GetParam();
  const network::Graph graph = EmbeddedGraph(c.model, c.outputs);
  const Shape& inShape = graph.tensors[size_t(graph.input)].shape;
  const Tensor input = PhotoInput(c, inShape);
  const std::vector<Tensor> expected = reference::RunGraph(graph, input);
  // The reference itself reads the model faithfully: a person is there.
  if (c.model == PoseModel::Detector) {
    const Tensor& scores = expected[size_t(graph.outputs[1])];
    EXPECT_GT(*std::max_element(scores.values.begin(), scores.values.end()), 0.0f) << "no score above 0.5";
  } else {
    EXPECT_GT(expected[size_t(graph.outputs[1])].values[0], 0.5f) << "presence";
  }

  // Draws split for this context and for the least a GL 4.1 driver gives (the detector's
  // 1152-channel tensors, 288 layers, stored in two parts there): the same answers.
  std::vector<std::vector<float>> answers;
  for (const NamedLimits& limits : ContextAndMinimumLimits()) {
    SCOPED_TRACE(limits.name);
    personkey::stage::PoseNetwork network;
    std::string error;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(network.Create(c.model, limits.limits, &error)) << error;
    EXPECT_EQ(network.InputSize(), inShape.w);
    WriteInput(network.InputTensor(), input);
    ASSERT_TRUE(network.Run());
    glFinish();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double worst = CompareOutputs(network, c, graph, expected);
    std::printf("  %s, %s: create and run %.2f s, worst relative error %.2e\n", c.name, limits.name, seconds, worst);
    answers.emplace_back();
    for (size_t k = 0; k < graph.outputs.size(); ++k) {
      const std::vector<float> values = ReadTensor(network.Output(int(k)), expected[size_t(graph.outputs[k])].shape);
      answers.back().insert(answers.back().end(), values.begin(), values.end());
    }
    network.Reset();
    EXPECT_NO_GL_ERROR(c.name);
  }
  // The same sums, in another order only where a source splits. Landmarks are in pixels and
  // logits reach a thousand: 1e-5 of such a value is a few units in float32's last place.
  ASSERT_EQ(answers.size(), 2u);
  for (size_t i = 0; i < answers[0].size(); ++i) {
    ASSERT_NEAR(answers[1][i], answers[0][i], 1e-5 * std::max(1.0f, std::fabs(answers[0][i]))) << "at " << i;
  }
}

const std::vector<std::string> kLandmarkOutputs = {"Identity", "Identity_1", "Identity_2"};

INSTANTIATE_TEST_SUITE_P(
    Models, PoseNetworkGLTest,
    ::testing::Values(
        ModelCase{PoseModel::Detector, "detector", {"Identity", "Identity_1"},
                  std::string(VYR_OPENCV_SAMPLES_DIR) + "/messi5.jpg"},
        ModelCase{PoseModel::LandmarkLite, "lite", kLandmarkOutputs, std::string(VYR_SKIMAGE_DATA_DIR) + "/astronaut.png"},
        ModelCase{PoseModel::LandmarkFull, "full", kLandmarkOutputs, std::string(VYR_SKIMAGE_DATA_DIR) + "/astronaut.png"}),
    [](const ::testing::TestParamInfo<ModelCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vyr::test
