#include "tests/support/stage_reference_network.h"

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
  for (const std::string& name : names) {
    for (int output : graph_.outputs) {
      if (graph_.tensors[size_t(output)].name == name) outputTensors_.push_back(output);
    }
  }
  if (outputTensors_.size() != names.size()) {
    *error = "the model lacks an output the stage mode reads";
    return false;
  }
  size_ = graph_.tensors[size_t(graph_.input)].shape.h;
  input_ = TensorTexture(size_, size_, 4, std::vector<float>(size_t(size_) * size_t(size_) * 4, 0.0f));
  reader_ = ffglex::GLFramebuffer::Make();
  ffglex::ScopedFBOBinding binding(reader_.Name());
  glFramebufferTextureLayer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, input_.Name(), 0, 0);
  return true;
}

bool ReferenceStageNetwork::Run() {
  ++runs_;
  const std::vector<float> texels = ReadFramebuffer(reader_.Name(), size_, size_);
  network::Tensor input = reference::ZeroTensor(graph_.tensors[size_t(graph_.input)].shape);
  for (size_t p = 0; p < size_t(size_) * size_t(size_); ++p) {
    for (size_t c = 0; c < 3; ++c) input.values[p * 3 + c] = texels[p * 4 + c];
  }
  const std::vector<network::Tensor> tensors = reference::RunGraph(graph_, input);
  outputs_.clear();
  for (int index : outputTensors_) {
    const network::Tensor& t = tensors[size_t(index)];
    outputs_.push_back(TensorTexture(t.shape.w, t.shape.h, t.shape.c, t.values));
  }
  return true;
}

}  // namespace vyr::test
