/*
 * Builds a GraphRunner for one embedded pose model. Create reads the model, checks the order of
 * its outputs and the squareness of its input, and only then takes the runner. The accessors
 * forward to that runner and give 0 or false while there is none.
 */
#include "personkey/stage/pose_network.h"

#include <vector>

#include "network/gpu/graph_runner.h"
#include "network/model/model_reader.h"

namespace vyr::personkey::stage {

namespace {

// The model's output names in the order the stage mode indexes them.
std::vector<std::string> OutputNames(network::PoseModel model) {
  if (model == network::PoseModel::Detector) return {"Identity", "Identity_1"};  // boxes, scores
  return {"Identity", "Identity_1", "Identity_2"};  // landmarks, presence, segmentation
}

}  // namespace

PoseNetwork::PoseNetwork() = default;
PoseNetwork::~PoseNetwork() = default;

bool PoseNetwork::Create(network::PoseModel model, const gpu::GLLimits& limits, std::string* error) {
  // Resetting first means every failing path below leaves the network empty. `runner_` is set only
  // on success.
  Reset();
  const network::ModelBytes bytes = network::EmbeddedModel(model);
  const std::vector<std::string> names = OutputNames(model);
  network::Graph graph;
  std::string reason;
  // Passing the names makes the reader keep only these outputs.
  if (!network::ReadModel(bytes.data, bytes.size, graph, reason, names)) {
    if (error) *error = reason;
    return false;
  }
  // The reader keeps the model's order; the indices above must be that order.
  for (size_t i = 0; i < names.size(); ++i) {
    // DetectorOutput and LandmarkOutput index outputs by position, so a name out of place would
    // make every later read take the wrong tensor.
    if (graph.tensors[size_t(graph.outputs[i])].name != names[i]) {
      if (error) *error = "the model's outputs are not in the expected order";
      return false;
    }
  }
  auto runner = std::make_unique<network::GraphRunner>();
  // If the runner cannot be made, it is freed here with its unique_ptr, and the error comes from
  // the runner.
  if (!runner->Create(graph, limits, error, network::GraphRunner::OutputForm::Tensors)) return false;
  const network::Shape& in = runner->InputShape();
  // InputSize reports the width alone, so a non-square input is refused.
  if (in.h != in.w) {
    if (error) *error = "the model's input is not square";
    return false;
  }
  runner_ = std::move(runner);
  return true;
}

void PoseNetwork::Reset() { runner_.reset(); }

GLuint PoseNetwork::InputTensor() const { return runner_ ? runner_->InputTensorTexture() : 0; }
int PoseNetwork::InputSize() const { return runner_ ? runner_->InputShape().w : 0; }
bool PoseNetwork::Run() { return runner_ && runner_->RunFromInputTensor(); }
GLuint PoseNetwork::Output(int index) const { return runner_ ? runner_->OutputTensorTexture(index) : 0; }

}  // namespace vyr::personkey::stage
