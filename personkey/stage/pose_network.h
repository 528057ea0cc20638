#pragma once
// A built-in pose model as the stage mode runs it (stage_network.h): read from its embedded
// file keeping only the outputs the stage mode reads, in the order of DetectorOutput and
// LandmarkOutput, and run from the input tensor with every output left in the tensor layout.
// One PoseNetwork run once per crop serves every performer: its outputs stay valid until the
// next Run, so each crop's answer is read before the next crop is written. Owns its GL
// objects from Create until Reset or destruction, both with the context current.
#include <GL/glew.h>

#include <memory>
#include <string>

#include "framework/gpu/gl_limits.h"
#include "network/models/embedded_models.h"
#include "personkey/stage/stage_network.h"

namespace vyr::network {
class GraphRunner;
}

namespace vyr::personkey::stage {

class PoseNetwork final : public StageNetwork {
 public:
  PoseNetwork();
  ~PoseNetwork() override;
  PoseNetwork(const PoseNetwork&) = delete;
  PoseNetwork& operator=(const PoseNetwork&) = delete;

  // False, and empty, with the reason in *error, when the model cannot be read or run within
  // `limits`.
  bool Create(network::PoseModel model, const gpu::GLLimits& limits, std::string* error = nullptr);
  void Reset();
  bool Exists() const { return runner_ != nullptr; }

  GLuint InputTensor() const override;
  int InputSize() const override;
  bool Run() override;
  GLuint Output(int index) const override;

 private:
  std::unique_ptr<network::GraphRunner> runner_;
};

}  // namespace vyr::personkey::stage
