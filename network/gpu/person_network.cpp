/*
 * Runs a GraphRunner whose model turns a three-channel picture into one probability channel of the
 * same size, either in one call or a share of its draws per call. Create builds the runner and a
 * running total of each draw's estimated work. Run finishes an answer at once, while StartAnswer
 * and Continue share nextDraw_ so each Continue resumes where the last one stopped.
 */
#include "network/gpu/person_network.h"

#include "network/gpu/graph_runner.h"

namespace vyr::network {

PersonNetwork::PersonNetwork() = default;
PersonNetwork::~PersonNetwork() = default;
PersonNetwork::PersonNetwork(PersonNetwork&&) noexcept = default;
PersonNetwork& PersonNetwork::operator=(PersonNetwork&&) noexcept = default;

bool PersonNetwork::Create(const Graph& graph, const gpu::GLLimits& limits, std::string* error) {
  // Resets first, so a failed Create leaves the object empty and Exists false.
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
  workBefore_.assign(1, 0.0);
  // workBefore_[i] is the work of the draws before draw i, and its last entry is the total: draw
  // works 2, 3, 5 give {0, 2, 5, 10}.
  for (int draw = 0; draw < runner->DrawCount(); ++draw) workBefore_.push_back(workBefore_.back() + runner->DrawWork(draw));
  runner_ = std::move(runner);
  nextDraw_ = 0;
  return true;
}

void PersonNetwork::Reset() {
  runner_.reset();
  workBefore_.clear();
  nextDraw_ = 0;
}

bool PersonNetwork::Exists() const { return runner_ != nullptr; }
int PersonNetwork::InputWidth() const { return runner_ ? runner_->InputShape().w : 0; }
int PersonNetwork::InputHeight() const { return runner_ ? runner_->InputShape().h : 0; }

GLuint PersonNetwork::Run(GLuint inputTexture, float maxU, float maxV) {
  StartAnswer();
  return Continue(inputTexture, maxU, maxV, 1.0f);
}

GLuint PersonNetwork::Continue(GLuint inputTexture, float maxU, float maxV, float workDone) {
  if (!runner_) return 0;
  const int draws = runner_->DrawCount();
  int end = nextDraw_;
  if (workDone >= 1.0f) {
    end = draws;
  } else {
    // Draws are added while their cumulative work stays within the target: with totals {0, 2, 5,
    // 10} and workDone 0.5 the target is 5, so starting from draw 0, draws 0 and 1 run and end is
    // 2.
    const double target = double(workDone) * workBefore_.back();
    while (end < draws && workBefore_[size_t(end) + 1] <= target) ++end;
  }
  if (!runner_->RunDraws(inputTexture, maxU, maxV, nextDraw_, end)) {
    nextDraw_ = 0;
    return 0;
  }
  // Both a finished answer and a failure set nextDraw_ back to 0, so the next Continue starts a
  // new answer without StartAnswer.
  nextDraw_ = end == draws ? 0 : end;
  return end == draws ? runner_->OutputTexture() : 0;
}

}  // namespace vyr::network
