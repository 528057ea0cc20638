#pragma once
// A stage network run by the CPU reference (network_reference.h) instead of the GPU
// runner: its input tensor read back, the graph run in plain float32, the outputs the stage
// passes read uploaded as tensor textures. Slow (seconds a run) and waiting for the GPU: for
// checking the stage pipeline on the real models where the runner cannot run them yet.
// Owns GL objects; make and destroy it with the context current.
#include <GL/glew.h>

#include <string>
#include <vector>

#include "kit/ffglex/FFGLObject.h"
#include "network/model/graph.h"
#include "network/models/embedded_models.h"
#include "personkey/stage/stage_network.h"

namespace vyr::test {

class ReferenceStageNetwork : public personkey::stage::StageNetwork {
 public:
  // The detector (outputs boxes, scores) or a landmark model (landmarks, presence,
  // segmentation). False with *error when the model cannot be read.
  bool Create(network::PoseModel model, std::string* error);

  GLuint InputTensor() const override { return input_.Name(); }
  int InputSize() const override { return size_; }
  bool Run() override;
  GLuint Output(int index) const override { return outputs_[size_t(index)].Name(); }
  int Runs() const { return runs_; }

 private:
  network::Graph graph_;
  std::vector<int> outputTensors_;  // graph tensors in the order of the stage mode's outputs
  int size_ = 0;
  ffglex::GLTexture input_;
  ffglex::GLFramebuffer reader_;
  std::vector<ffglex::GLTexture> outputs_;
  int runs_ = 0;
};

// The whole-frame selfie answer by the CPU reference: the picture read back, stretched to
// the model's input as the GPU network does, the graph run, its probability uploaded.
class ReferenceWholeFrameMatte : public personkey::stage::WholeFrameMatte {
 public:
  bool Create(network::PersonModel model, std::string* error);
  GLuint Probability(const personkey::stage::StagePicture& picture) override;

 private:
  network::Graph graph_;
  ffglex::GLTexture probability_;
};

}  // namespace vyr::test
