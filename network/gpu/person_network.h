#pragma once
// The segmentation network run in fragment passes on the GL context current at Create.
// Activations live in float textures, four channels per texel; each kind of operator is
// one program shared with every other instance on the same context. Owns every GL object
// it made from Create until Reset or destruction (both need the context current).
// Run draws with texture units 0 to 4 and uniform block binding 0, and leaves them as found.
#include <GL/glew.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/gpu/gl_limits.h"
#include "network/model/graph.h"

namespace vyr::network {

class GraphRunner;

class PersonNetwork {
 public:
  PersonNetwork();
  ~PersonNetwork();
  PersonNetwork(PersonNetwork&&) noexcept;
  PersonNetwork& operator=(PersonNetwork&&) noexcept;
  PersonNetwork(const PersonNetwork&) = delete;
  PersonNetwork& operator=(const PersonNetwork&) = delete;

  // Builds or shares the programs and uploads the weights, its draws split to fit `limits`.
  // False, and empty, when the graph holds something the runner cannot run within them or
  // GL fails; the reason in *error if given.
  bool Create(const Graph& graph, const gpu::GLLimits& limits, std::string* error = nullptr);
  void Reset();
  bool Exists() const;

  // The model's input size; the probability texture has the same size.
  int InputWidth() const;
  int InputHeight() const;

  // Runs the graph on `inputTexture` (premultiplied RGBA, its visible part
  // [0, maxU] x [0, maxV] in texture coordinates, origin bottom-left), stretched to the
  // model's size: bilinear at the model's pixel centres, clamped to the visible part, then
  // divided by the filtered alpha (black where it is 0). Returns the probability texture: model size, one channel in R, linear
  // filtering, clamped to the edge, origin bottom-left like the input; owned by this
  // object and valid until the next Run or Reset. 0 on failure. Leaves the GL state as
  // it found it.
  GLuint Run(GLuint inputTexture, float maxU, float maxV);

  // The same run spread over frames. StartAnswer begins a new one; each Continue runs the
  // draws from where the last stopped up to `workDone` (0..1] of the run's estimated work,
  // the first of them reading `inputTexture`. Returns the probability texture (as Run) when
  // this call finished the answer, 0 while it is unfinished or on failure; until then the
  // texture keeps the answer before.
  void StartAnswer() { nextDraw_ = 0; }
  GLuint Continue(GLuint inputTexture, float maxU, float maxV, float workDone);

 private:
  std::unique_ptr<GraphRunner> runner_;
  std::vector<double> workBefore_;  // of each draw, and of all of them at the end
  int nextDraw_ = 0;
};

}  // namespace vyr::network
