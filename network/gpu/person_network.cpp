#include "network/gpu/person_network.h"

#include "network/gpu/graph_runner.h"

namespace vyr::network {

struct PersonNetwork::Runner {
  GraphRunner graph;
};

PersonNetwork::PersonNetwork() = default;
PersonNetwork::~PersonNetwork() { Reset(); }
PersonNetwork::PersonNetwork(PersonNetwork&&) noexcept = default;
PersonNetwork& PersonNetwork::operator=(PersonNetwork&& other) noexcept {
  if (this != &other) {
    Reset();
    runner_ = std::move(other.runner_);
  }
  return *this;
}

bool PersonNetwork::Create(const Graph& graph) {
  Reset();
  auto runner = std::make_unique<Runner>();
  if (!runner->graph.Create(graph, nullptr)) return false;
  // A picture in, one channel of probability out.
  if (runner->graph.InputShape().c != 3 || runner->graph.OutputShape().c != 1) {
    runner->graph.Reset();
    return false;
  }
  runner_ = std::move(runner);
  return true;
}

void PersonNetwork::Reset() {
  if (runner_) runner_->graph.Reset();
  runner_.reset();
}

bool PersonNetwork::Exists() const { return runner_ != nullptr; }
int PersonNetwork::InputWidth() const { return runner_ ? runner_->graph.InputShape().w : 0; }
int PersonNetwork::InputHeight() const { return runner_ ? runner_->graph.InputShape().h : 0; }

GLuint PersonNetwork::Run(GLuint inputTexture, float maxU, float maxV) {
  if (!runner_ || !runner_->graph.Run(inputTexture, maxU, maxV)) return 0;
  return runner_->graph.OutputTexture();
}

}  // namespace vyr::network
