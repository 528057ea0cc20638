/*
 * Stands in for the GPU networks of the stage pipeline by running the model graphs on the CPU
 * reference. ReferenceStageNetwork::Create reads the pose model and makes a zeroed input texture
 * with a framebuffer over its first layer. The stage then writes that texture; Run reads it back,
 * runs the graph and uploads the chosen outputs as tensor textures for Output.
 * ReferenceWholeFrameMatte reads a picture's texture back, runs the person model on it and returns
 * the probability as a single-channel float texture.
 */
#include "tests/support/stage_reference_network.h"

#include <algorithm>

#include "kit/ffglex/FFGLScopedBindings.h"
#include "network/model/model_reader.h"
#include "tests/support/network_reference.h"
#include "tests/support/stage_tensor_textures.h"

namespace vyr::test {

bool ReferenceStageNetwork::Create(network::PoseModel model, std::string* error) {
  const bool detector = model == network::PoseModel::Detector;
  // The stage mode's output order (stage_network.h).
  const std::vector<std::string> names =
      detector ? std::vector<std::string>{"Identity", "Identity_1"} : std::vector<std::string>{"Identity", "Identity_1", "Identity_2"};
  const network::ModelBytes bytes = network::EmbeddedModel(model);
  if (!network::ReadModel(bytes.data, bytes.size, graph_, *error, names)) return false;
  // The outer loop runs over names, so outputTensors_ follows the stage's order rather than the
  // graph's. A name that matches no output, or two outputs, leaves the count wrong, and the check
  // below then fails.
  for (const std::string& name : names) {
    for (int output : graph_.outputs) {
      if (graph_.tensors[size_t(output)].name == name) outputTensors_.push_back(output);
    }
  }
  if (outputTensors_.size() != names.size()) {
    *error = "the model lacks an output the stage mode reads";
    return false;
  }
  // The input is taken as square, with its side from the shape's height.
  size_ = graph_.tensors[size_t(graph_.input)].shape.h;
  input_ = TensorTexture(size_, size_, 4, std::vector<float>(size_t(size_) * size_t(size_) * 4, 0.0f));
  reader_ = ffglex::GLFramebuffer::Make();
  ffglex::ScopedFBOBinding binding(reader_.Name());
  // The input is an array texture, so its layer 0 is attached. Run reads the input back through
  // this framebuffer.
  glFramebufferTextureLayer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, input_.Name(), 0, 0);
  return true;
}

bool ReferenceStageNetwork::Run() {
  ++runs_;
  // Rows come back bottom first and are copied in that order. Only the first three of the four
  // channels reach the input tensor, which is indexed as three-channel.
  const std::vector<float> texels = ReadFramebuffer(reader_.Name(), size_, size_);
  network::Tensor input = reference::ZeroTensor(graph_.tensors[size_t(graph_.input)].shape);
  for (size_t p = 0; p < size_t(size_) * size_t(size_); ++p) {
    for (size_t c = 0; c < 3; ++c) input.values[p * 3 + c] = texels[p * 4 + c];
  }
  const std::vector<network::Tensor> tensors = reference::RunGraph(graph_, input);
  // Each Run replaces the previous output textures, so Output indices refer to the latest run.
  outputs_.clear();
  for (int index : outputTensors_) {
    const network::Tensor& t = tensors[size_t(index)];
    outputs_.push_back(TensorTexture(t.shape.w, t.shape.h, t.shape.c, t.values));
  }
  return true;
}

bool ReferenceWholeFrameMatte::Create(network::PersonModel model, std::string* error) {
  const network::ModelBytes bytes = network::EmbeddedModel(model);
  return network::ReadModel(bytes.data, bytes.size, graph_, *error);
}

GLuint ReferenceWholeFrameMatte::Probability(const personkey::stage::StagePicture& picture) {
  GLint width = 0, height = 0;
  std::vector<uint8_t> rows;
  {
    ffglex::Scoped2DTextureBinding bind(picture.texture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    rows.resize(size_t(width) * size_t(height) * 4);
    // Read back as 8-bit RGBA, four bytes a pixel, which fills rows exactly.
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  }
  // GL's bottom row first to the reference's top row first, and back for the answer.
  const size_t row = size_t(width) * 4;
  std::vector<uint8_t> topFirst(rows.size());
  // Example with height 4: GL row 0, the bottom row, lands in topFirst row 3.
  for (int y = 0; y < height; ++y) std::copy_n(&rows[size_t(y) * row], row, &topFirst[size_t(height - 1 - y) * row]);
  const network::Shape in = graph_.tensors[size_t(graph_.input)].shape;
  const std::vector<network::Tensor> tensors =
      reference::RunGraph(graph_, reference::PrepareInput(topFirst, width, height, in.h, in.w));
  // Only the graph's first output is used. Its values are indexed as one channel, h rows of w.
  const network::Tensor& out = tensors[size_t(graph_.outputs[0])];
  std::vector<float> upFirst(out.values.size());
  // Flipped back so that the texture's row 0 holds the output's bottom row, matching GL's
  // bottom-first order.
  for (int y = 0; y < out.shape.h; ++y) {
    std::copy_n(&out.values[size_t(y) * size_t(out.shape.w)], size_t(out.shape.w),
                &upFirst[size_t(out.shape.h - 1 - y) * size_t(out.shape.w)]);
  }
  // Each call makes a new texture that replaces the one held. Linear filtering with clamped edges
  // lets the stage sample the low-resolution probability at picture size.
  probability_ = ffglex::GLTexture::Make();
  ffglex::Scoped2DTextureBinding bind(probability_.Name());
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R32F, out.shape.w, out.shape.h, 0, GL_RED, GL_FLOAT, upFirst.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return probability_.Name();
}

}  // namespace vyr::test
