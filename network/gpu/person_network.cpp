#include "network/gpu/person_network.h"

#include "network/gpu/graph_runner.h"

namespace vyr::network {

PersonNetwork::PersonNetwork() = default;
PersonNetwork::~PersonNetwork() = default;
PersonNetwork::PersonNetwork(PersonNetwork&&) noexcept = default;
PersonNetwork& PersonNetwork::operator=(PersonNetwork&&) noexcept = default;

bool PersonNetwork::Create(const Graph& graph, const gpu::GLLimits& limits, std::string* error) {
  Reset();
  auto runner = std::make_unique<GraphRunner>();
  if (!runner->Create(graph, limits, error)) return false;
  // A picture in, one channel of probability out at its size.
  const Shape& in = runner->InputShape();
  const Shape& out = runner->OutputShape();
  if (in.c != 3 || out.c != 1 || out.h != in.h || out.w != in.w) {
    if (error) *error = "the model does not take a picture to one channel of probability";
    return false;
  }
  runner_ = std::move(runner);
  return true;
}

void PersonNetwork::Reset() { runner_.reset(); }

bool PersonNetwork::Exists() const { return runner_ != nullptr; }
int PersonNetwork::InputWidth() const { return runner_ ? runner_->InputShape().w : 0; }
int PersonNetwork::InputHeight() const { return runner_ ? runner_->InputShape().h : 0; }

GLuint PersonNetwork::Run(GLuint inputTexture, float maxU, float maxV) {
  if (!runner_ || !runner_->Run(inputTexture, maxU, maxV)) return 0;
  return runner_->OutputTexture();
}

}  // namespace vyr::network
