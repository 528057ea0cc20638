#pragma once
// Runs a planned graph on the GL context current at Create: every stored tensor in a
// float 2D array texture (four channels a layer, reused once no later step reads it), the
// weights of all draws in one uniform buffer, one framebuffer per draw, all sized by the
// limits given at Create.
//
// The tensor layout: an RGBA32F 2D array texture, layer k holding channels 4k to 4k + 3 (a
// tensor deeper than an array texture may be in several, the parts of DrawCapacity),
// texel (x, y) the tensor's pixel (x, y), row 0 the top (the picture's top for an input
// taken from a picture). Lower ranks fill the trailing dimensions (graph.h): [1, A, C] is
// one row of A texels, [1, C] one texel. The storage may be larger than the tensor (its
// sizes are never powers of two): read it with texelFetch, write it with the viewport at the
// tensor's size. Nearest filtering, edges clamped.
//
// Owns all its GL objects from Create until Reset or destruction, both with the context current.
// Running one runner several times a frame (one crop after another) costs no more memory
// than running it once; each further runner of the same graph holds its own weights and
// tensors (the programs are shared on the context).
#include <GL/glew.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/gpu/gl_limits.h"
#include "kit/ffglex/FFGLObject.h"
#include "network/gpu/network_plan.h"
#include "network/gpu/network_programs.h"
#include "network/gpu/pass_layout.h"

namespace vyr::network {

class GraphRunner {
 public:
  GraphRunner();
  ~GraphRunner();
  GraphRunner(const GraphRunner&) = delete;
  GraphRunner& operator=(const GraphRunner&) = delete;

  // Where the outputs go. Picture: a first output of one channel is written into a plain 2D
  // R32F texture instead, rows flipped to GL's bottom-left origin, linear, clamped
  // (OutputTexture). Tensors: every output stays in the tensor layout (OutputTensorTexture),
  // the input and each output in one texture.
  enum class OutputForm { Picture, Tensors };

  // False, empty, with the reason in *error, when the graph cannot run within `limits` or
  // GL fails.
  bool Create(const Graph& graph, const gpu::GLLimits& limits, std::string* error,
              OutputForm form = OutputForm::Picture);
  void Reset();
  bool Exists() const { return !draws_.empty(); }

  const Shape& InputShape() const { return plan_.slots[plan_.inputSlot]; }
  int OutputCount() const { return int(plan_.outputSlots.size()); }
  const Shape& OutputShape(int index = 0) const { return plan_.slots[plan_.outputSlots[size_t(index)]]; }

  // The picture stretched into the input, then every step. Leaves the GL state as found.
  bool Run(GLuint picture, float maxU, float maxV);
  // Draws [first, end) of Run only, so that a run can be spread over frames: draw 0 reads
  // the picture; the tensors between draws stay in place until the next call, and the
  // outputs keep the last finished answer until the last draws write a new one.
  bool RunDraws(GLuint picture, float maxU, float maxV, int first, int end);
  // A draw's estimated cost (texels times reads and multiply-adds, plus a fixed cost per
  // draw), for sharing the draws out evenly.
  double DrawWork(int draw) const;
  // The input tensor's texture, in the tensor layout: someone else's pass writes the input
  // there before every RunFromInputTensor (the steps may reuse its storage).
  GLuint InputTensorTexture() const { return TextureOf(plan_.inputSlot); }
  // Every step after the stretch, from the input tensor as it stands. Leaves the GL state as found.
  bool RunFromInputTensor();
  // The given input tensor (NHWC) uploaded, then RunFromInputTensor: for checking the steps.
  bool RunOnInput(const std::vector<float>& input);
  // Output `index` after a run, NHWC.
  bool ReadOutput(std::vector<float>* values, int index = 0) const;
  // The one-channel output texture of the Picture form; 0 otherwise.
  GLuint OutputTexture() const { return output_.Name(); }
  // Output `index` in the tensor layout, valid until the next run; 0 for the Picture form's
  // picture output.
  GLuint OutputTensorTexture(int index) const;

  int StepCount() const { return int(plan_.steps.size()); }
  int DrawCount() const { return int(draws_.size()); }
  int ProgramCount() const { return int(programs_.size()); }

 private:
  struct Draw {
    size_t step = 0;
    const NetworkProgram* program = nullptr;
    ffglex::GLFramebuffer framebuffer;
    DrawSlices slices;
    GLintptr weightOffset = -1;  // -1: the program reads no weights
    GLuint partial = 0;          // the partial sums it continues from
  };

  bool Build(const Graph& graph, const gpu::GLLimits& limits, OutputForm form, std::string* error);
  bool AllocateTextures(OutputForm form);
  bool IsOutputSlot(int slot) const;
  bool MakeDraws(const Graph& graph, const std::vector<PlannedDraw>& planned, std::string* error);
  // Part `part` of the slot's storage (textures_ holds a deep tensor's parts one after another).
  GLuint TextureOf(int slot, int part = 0) const;
  GLuint SpareLayers(int width, int height);
  GLuint PartialSums(int width, int height, int which);
  void Execute(size_t firstDraw, size_t endDraw, GLuint picture, float maxU, float maxV);

  Plan plan_;
  DrawCapacity capacity_;
  GLintptr weightAlignment_ = 256;
  std::vector<ffglex::GLTexture> textures_;
  std::vector<int> textureOfSlot_;  // index into textures_; -1 for the output texture
  ffglex::GLTexture output_;
  // Targets for the layers a draw computes past the end of its tensor, one per size.
  struct Spare {
    int width = 0, height = 0;
    ffglex::GLTexture texture;
  };
  std::vector<Spare> spares_;
  // Two per size, in turn: the partial sums of a source split over several draws.
  struct Partial {
    int width = 0, height = 0, which = 0;
    ffglex::GLTexture texture;
  };
  std::vector<Partial> partials_;
  // Bound on the units a draw does not read, so every draw binds alike.
  ffglex::GLTexture empty_;
  ffglex::GLBuffer weights_;
  ffglex::GLVertexArray vertexArray_;
  std::map<ProgramKey, std::unique_ptr<NetworkProgram>> programs_;
  std::vector<Draw> draws_;
};

}  // namespace vyr::network
