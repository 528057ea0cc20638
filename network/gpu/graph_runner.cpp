/*
 * Runs a planned network as a chain of fragment-shader draws. Create plans steps and tensor slots,
 * splits steps into draws within the GL limits and stores tensors in RGBA32F array textures, four
 * channels per layer, with deep tensors split over consecutive textures. Textures are shared among
 * slots whose lifetimes do not overlap. Each draw gets a program shared by key, its own
 * framebuffer and an aligned block in one weight buffer. Execute replays a range of draws: it sets
 * uniforms, binds textures and the weight block, and draws three vertices. Run starts from a
 * picture, RunOnInput from an uploaded tensor, and ReadOutput copies results back.
 */
#include "network/gpu/graph_runner.h"

#include <algorithm>
#include <cstddef>
#include <optional>

#include "framework/gpu/frame_state_guard.h"
#include "framework/gpu/pass_scope.h"
#include "kit/ffglex/FFGLScopedBindings.h"

namespace vyr::network {

namespace {

static_assert(kPartialUnit + 1 == kDrawTextureUnits, "the limits are checked for every unit a draw reads");

// Restores the 2D array binding of the selected unit when it leaves scope.
class ScopedArrayBinding {
 public:
  explicit ScopedArrayBinding(GLuint texture) {
    glGetIntegerv(GL_TEXTURE_BINDING_2D_ARRAY, &previous_);
    glBindTexture(GL_TEXTURE_2D_ARRAY, texture);
  }
  // Rebinds the saved name on whichever unit is active at destruction, so the active unit must not
  // change inside the scope.
  ~ScopedArrayBinding() { glBindTexture(GL_TEXTURE_2D_ARRAY, GLuint(previous_)); }
  ScopedArrayBinding(const ScopedArrayBinding&) = delete;
  ScopedArrayBinding& operator=(const ScopedArrayBinding&) = delete;

 private:
  GLint previous_ = 0;
};

// The software rasteriser compiles a program again for every new combination of texture
// sizes that are and are not powers of two; storage that never is one keeps that to one.
int NotPowerOfTwo(int n) {
  while ((n & (n - 1)) == 0) ++n;
  // Each power of two, and 0 or 1, moves up until it is not one: 4 gives 5, 0, 1 and 2 give 3, 6
  // stays 6. The stored size can therefore exceed the tensor.
  return n;
}

// Storage for a tensor of width x height (pixels beyond them are never read), each texel
// `fill` or, without one, left undefined.
ffglex::GLTexture MakeArrayTexture(int width, int height, int layers, std::optional<float> fill = std::nullopt) {
  ffglex::GLTexture texture = ffglex::GLTexture::Make();
  // A failed Make is returned as it is, and every caller tests the result.
  if (!texture) return texture;
  ScopedArrayBinding bind(texture.Name());
  const int w = NotPowerOfTwo(width), h = NotPowerOfTwo(height);
  std::vector<float> texels;
  // A fill covers the whole stored area, padding included. Without one the data pointer is null
  // and GL leaves the texels undefined.
  if (fill) texels.assign(size_t(w) * size_t(h) * size_t(layers) * 4, *fill);
  // Reads the vector tightly packed, whatever unpack state the host left.
  const ffglex::ScopedDefaultPixelStore tightlyPacked;
  glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA32F, w, h, layers, 0, GL_RGBA, GL_FLOAT,
               texels.empty() ? nullptr : texels.data());
  // Nearest filtering, edge clamping and a single level, so shaders fetch exact texels from a
  // texture with no mipmaps.
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAX_LEVEL, 0);
  return texture;
}

}  // namespace

GraphRunner::GraphRunner() = default;
GraphRunner::~GraphRunner() { Reset(); }

// Drops everything the runner holds, including programs, draws with their framebuffers, textures,
// the weight buffer and the vertex array, and replaces the plan.
void GraphRunner::Reset() {
  programs_.clear();
  draws_.clear();
  textures_.clear();
  textureOfSlot_.clear();
  spares_.clear();
  partials_.clear();
  output_.Reset();
  empty_.Reset();
  weights_.Reset();
  vertexArray_.Reset();
  plan_ = Plan();
}

// Resets first so a repeated Create starts clean, and again after a failed Build so no half-built
// runner remains. error may be null; it receives only the final reason.
bool GraphRunner::Create(const Graph& graph, const gpu::GLLimits& limits, std::string* error, OutputForm form) {
  Reset();
  std::string reason;
  if (Build(graph, limits, form, &reason)) return true;
  Reset();
  if (error) *error = reason;
  return false;
}

bool GraphRunner::Build(const Graph& graph, const gpu::GLLimits& limits, OutputForm form, std::string* error) {
  if (!PlanGraph(graph, &plan_, error)) return false;
  // In the Picture form, a single-channel first output goes into a plain 2D texture; pictureSlot
  // tells PlanDraws which slot that is, or -1.
  const int pictureSlot = form == OutputForm::Picture && OutputShape(0).c == 1 ? plan_.outputSlots[0] : -1;
  std::vector<PlannedDraw> planned;
  if (!PlanDraws(graph, plan_, limits, pictureSlot, &capacity_, &planned, error)) return false;
  // Others read and write the tensors of the Tensors form by one texture name each.
  if (form == OutputForm::Tensors) {
    std::vector<int> shared = plan_.outputSlots;
    shared.push_back(plan_.inputSlot);
    for (int slot : shared) {
      // Each shared tensor must fit in one texture; one whose layers would spread over more than
      // one part is refused.
      if (PartCount(SliceCount(plan_.slots[size_t(slot)].c), capacity_) > 1) {
        *error = "an input or output is deeper than an array texture may be";
        return false;
      }
    }
  }
  // Weight blocks start at GL's uniform-buffer offset alignment, never below 16 bytes.
  weightAlignment_ = std::max(limits.uniformOffsetAlignment, 16);
  // A 1x1 zero texture, bound wherever a step lacks an input and on the partial unit of draws
  // without partial sums.
  empty_ = MakeArrayTexture(1, 1, 1, 0.0f);
  vertexArray_ = ffglex::GLVertexArray::Make();
  if (!empty_ || !vertexArray_ || !AllocateTextures(form)) {
    *error = "GL could not make the network's textures";
    return false;
  }
  // Draws come last because their framebuffers attach the textures made above.
  return MakeDraws(graph, planned, error);
}

bool GraphRunner::IsOutputSlot(int slot) const {
  return std::find(plan_.outputSlots.begin(), plan_.outputSlots.end(), slot) != plan_.outputSlots.end();
}

// Gives each step's output slot storage in step order, reusing textures whose slots have had their
// last read. lastRead[slot] is the last step reading that slot as source, gate, addend or
// residual, or -1 if none.
bool GraphRunner::AllocateTextures(OutputForm form) {
  const size_t slots = plan_.slots.size();
  std::vector<int> lastRead(slots, -1);
  for (size_t i = 0; i < plan_.steps.size(); ++i) {
    const Step& s = plan_.steps[i];
    for (int read : {s.source, s.gate, s.addend, s.residual}) {
      if (read >= 0) lastRead[size_t(read)] = int(i);
    }
  }
  textureOfSlot_.assign(slots, -1);
  std::vector<int> free;
  // Compares the shape of the first slot mapped to the texture; every slot sharing it has that
  // shape, since a texture's size and layer count are fixed.
  auto sameShape = [&](int texture, const Shape& shape) {
    for (size_t slot = 0; slot < slots; ++slot) {
      if (textureOfSlot_[slot] == texture) return plan_.slots[slot] == shape;
    }
    return false;
  };
  const Shape& out = OutputShape(0);
  for (size_t i = 0; i < plan_.steps.size(); ++i) {
    const int slot = plan_.steps[i].output;
    const Shape& shape = plan_.slots[size_t(slot)];
    // The Picture form's one-channel output gets its own linearly filtered R32F texture. Its
    // textureOfSlot_ entry stays -1, which TextureOf and Execute read as output_.
    if (form == OutputForm::Picture && slot == plan_.outputSlots[0] && out.c == 1) {
      output_ = ffglex::GLTexture::Make();
      if (!output_) return false;
      ffglex::Scoped2DTextureBinding bind(output_.Name());
      glTexImage2D(GL_TEXTURE_2D, 0, GL_R32F, out.w, out.h, 0, GL_RED, GL_FLOAT, nullptr);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    } else {
      // Reuse needs exactly the same shape, which also means the same number of parts.
      auto reuse = std::find_if(free.begin(), free.end(), [&](int t) { return sameShape(t, shape); });
      if (reuse != free.end()) {
        textureOfSlot_[size_t(slot)] = *reuse;
        free.erase(reuse);
      } else {
        // A deep tensor's parts follow one another in textures_.
        textureOfSlot_[size_t(slot)] = int(textures_.size());
        const int layers = SliceCount(shape.c);
        // Example: 20 layers with partLayers 8 make parts of 8, 8 and 4 layers at three
        // consecutive textures_ indices.
        for (int first = 0; first < layers; first += capacity_.partLayers) {
          textures_.push_back(MakeArrayTexture(shape.w, shape.h, std::min(layers - first, capacity_.partLayers)));
          if (!textures_.back()) return false;
        }
      }
    }
    // Storage read for the last time here is free for the steps after this one; outputs
    // stay until the next run, and an input tensor written by others is theirs alone.
    for (size_t s = 0; s < slots; ++s) {
      const bool keptInput = form == OutputForm::Tensors && int(s) == plan_.inputSlot;
      if (IsOutputSlot(int(s)) || keptInput || textureOfSlot_[s] < 0) continue;
      // The second case frees a step's own output that no later step reads. Freeing happens after
      // this step's allocation, so a step never writes into storage it still reads.
      bool readLastHere = lastRead[s] == int(i) || (int(s) == slot && lastRead[s] < int(i));
      if (readLastHere) free.push_back(textureOfSlot_[s]);
    }
  }
  return true;
}

// One 8-layer scratch array per output size, shared by every draw of that size. A failed texture
// is not cached, returns 0, and the next call tries again.
GLuint GraphRunner::SpareLayers(int width, int height) {
  for (const Spare& spare : spares_) {
    if (spare.width == width && spare.height == height) return spare.texture.Name();
  }
  ffglex::GLTexture texture = MakeArrayTexture(width, height, 8);
  GLuint name = texture.Name();
  if (texture) spares_.push_back(Spare{width, height, std::move(texture)});
  return name;
}

// Keyed by size and which (0 or 1), so successive split draws read one texture while writing the
// other. Each has one layer per draw output.
GLuint GraphRunner::PartialSums(int width, int height, int which) {
  for (const Partial& partial : partials_) {
    if (partial.width == width && partial.height == height && partial.which == which) return partial.texture.Name();
  }
  ffglex::GLTexture texture = MakeArrayTexture(width, height, capacity_.outputs);
  GLuint name = texture.Name();
  if (texture) partials_.push_back(Partial{width, height, which, std::move(texture)});
  return name;
}

// Slot -1, an absent input, gives the empty texture. A slot without array storage gives output_.
// Otherwise part picks among a deep tensor's consecutive textures.
GLuint GraphRunner::TextureOf(int slot, int part) const {
  if (slot < 0) return empty_.Name();
  int texture = textureOfSlot_[size_t(slot)];
  return texture < 0 ? output_.Name() : textures_[size_t(texture + part)].Name();
}

bool GraphRunner::MakeDraws(const Graph& graph, const std::vector<PlannedDraw>& planned, std::string* error) {
  const size_t alignment = size_t(weightAlignment_);
  std::vector<float> allWeights;
  vyr::gpu::PassScope attaching(vyr::gpu::PassScope::OffscreenTargets{});
  int partialTurn = 0;  // which of the two partial-sum textures the next split draw writes
  for (const PlannedDraw& plannedDraw : planned) {
    const Step& step = plan_.steps[plannedDraw.step];
    const DrawSlices& slices = plannedDraw.slices;
    const Shape& shape = plan_.slots[size_t(step.output)];
    Draw draw;
    draw.step = plannedDraw.step;
    draw.slices = slices;
    // Programs are shared by key (step kind, outputs per draw, weight capacity); each key is built
    // only once.
    const ProgramKey key = ProgramKeyOf(step.kind, slices.outputs, capacity_.weightVectors);
    auto& program = programs_[key];
    if (!program) {
      program = std::make_unique<NetworkProgram>();
      if (!program->Build(key)) {
        *error = "a network program failed to build";
        return false;
      }
    }
    draw.program = program.get();
    const Shape source = step.source >= 0 ? plan_.slots[size_t(step.source)] : Shape{};
    std::vector<float> packed = PackWeights(graph, step, source, slices);
    if (!packed.empty()) {
      // Rounds the byte offset up to the alignment. With 256-byte alignment and 100 floats (400
      // bytes) so far, the block starts at byte 512, float 128, and the gap is zero-filled.
      size_t offset = (allWeights.size() * 4 + alignment - 1) / alignment * alignment;
      allWeights.resize(offset / 4, 0.0f);
      draw.weightOffset = GLintptr(offset);
      allWeights.insert(allWeights.end(), packed.begin(), packed.end());
    }
    // A continuing draw reads the sums the previous split draw wrote, and an unfinished one writes
    // the other texture. For three draws: the first writes 0; the second reads 0 and writes 1; the
    // third reads 1, finishes into the tensor and resets the turn to 0.
    if (slices.continues) draw.partial = PartialSums(shape.w, shape.h, 1 - partialTurn);
    const GLuint partialTarget = slices.finishes ? 0 : PartialSums(shape.w, shape.h, partialTurn);
    if ((slices.continues && draw.partial == 0) || (!slices.finishes && partialTarget == 0)) {
      *error = "GL could not make a network texture";
      return false;
    }
    partialTurn = slices.finishes ? 0 : 1 - partialTurn;
    draw.framebuffer = ffglex::GLFramebuffer::Make();
    if (!draw.framebuffer) {
      *error = "GL could not make a framebuffer";
      return false;
    }
    attaching.SetTarget(draw.framebuffer.Name(), uint32_t(shape.w), uint32_t(shape.h));
    // Every program output gets a draw buffer. Output k goes to partial-sum layer k, the Picture
    // texture, a layer of the tensor's part, or a spare layer past the tensor.
    std::vector<GLenum> buffers(size_t(slices.outputs), GL_NONE);
    int texture = textureOfSlot_[size_t(step.output)];
    for (int k = 0; k < slices.outputs; ++k) {
      GLenum attachment = GLenum(GL_COLOR_ATTACHMENT0 + k);
      if (partialTarget != 0) {
        glFramebufferTextureLayer(GL_FRAMEBUFFER, attachment, partialTarget, 0, k);
      } else if (texture < 0) {
        glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, output_.Name(), 0);
      } else if (k < slices.count) {
        const int part = slices.parts.output;
        // Layer within the part: with partLayers 8, first 10 and k 1 in part 1, the slice lands on
        // layer 3.
        glFramebufferTextureLayer(GL_FRAMEBUFFER, attachment, textures_[size_t(texture + part)].Name(), 0,
                                  slices.first + k - part * capacity_.partLayers);
      } else {
        // Layers computed beyond the tensor still get a target: a draw buffer left out
        // would make the software rasteriser compile the program once more.
        GLuint spare = SpareLayers(shape.w, shape.h);
        if (spare == 0) {
          *error = "GL could not make a network texture";
          return false;
        }
        glFramebufferTextureLayer(GL_FRAMEBUFFER, attachment, spare, 0, k);
      }
      buffers[size_t(k)] = attachment;
    }
    glDrawBuffers(GLsizei(buffers.size()), buffers.data());
    // Any failure here makes Create reset the whole runner.
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      *error = "a network framebuffer is incomplete";
      return false;
    }
    draws_.push_back(std::move(draw));
  }
  // Every draw binds a whole block from its offset, so the buffer runs one block past the last.
  allWeights.resize(allWeights.size() + size_t(capacity_.weightVectors) * 4, 0.0f);
  weights_ = ffglex::GLBuffer::Make();
  if (!weights_) {
    *error = "GL could not make the weight buffer";
    return false;
  }
  // Puts the host's uniform-buffer binding back after the upload.
  GLint previous = 0;
  glGetIntegerv(GL_UNIFORM_BUFFER_BINDING, &previous);
  glBindBuffer(GL_UNIFORM_BUFFER, weights_.Name());
  glBufferData(GL_UNIFORM_BUFFER, GLsizeiptr(allWeights.size() * sizeof(float)), allWeights.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_UNIFORM_BUFFER, GLuint(previous));
  return true;
}

// Runs every draw from a picture; maxU and maxV give the used part of it.
bool GraphRunner::Run(GLuint picture, float maxU, float maxV) { return RunDraws(picture, maxU, maxV, 0, DrawCount()); }

bool GraphRunner::RunDraws(GLuint picture, float maxU, float maxV, int first, int end) {
  // A null picture is refused only for a non-empty range that starts at draw 0. Later ranges reuse
  // tensors left by the earlier draws.
  if (!Exists() || first < 0 || first > end || end > DrawCount() || (first == 0 && end > 0 && picture == 0)) {
    return false;
  }
  Execute(size_t(first), size_t(end), picture, maxU, maxV);
  return true;
}

double GraphRunner::DrawWork(int draw) const {
  // About what a draw costs besides its texels: a few thousand texels' worth.
  constexpr double kPerDraw = 2e4;
  const Draw& d = draws_[size_t(draw)];
  const Step& step = plan_.steps[d.step];
  const Shape& out = plan_.slots[size_t(step.output)];
  // A convolution split by its weights sums only its share of the source's layers.
  const double sourceSlices = d.slices.inputs > 0 ? double(d.slices.inputs)
                              : step.source >= 0  ? double(SliceCount(plan_.slots[size_t(step.source)].c))
                                                  : 1.0;
  const double taps = double(step.kernelW) * double(step.kernelH), outputs = double(d.slices.outputs);
  double perTexel = 4.0;  // the stretch's bilinear taps
  switch (step.kind) {
    case StepKind::Conv:
    case StepKind::TransposeConv:
      // Example: a 3x3 convolution over 4 source layers with 2 outputs costs 9*4*(1+8) = 324 per
      // texel.
      perTexel = taps * sourceSlices * (1.0 + 4.0 * outputs);
      break;
    case StepKind::Depthwise:
    case StepKind::Mean:
    case StepKind::MaxPool:
      perTexel = 2.0 * taps * outputs;
      break;
    case StepKind::DepthToSpace:
    case StepKind::Elementwise:
    case StepKind::Gather:
      perTexel = 3.0 * outputs;
      break;
    case StepKind::Stretch:
      break;
  }
  // Adds 2 per texel for the base cost of shading the output texel.
  return kPerDraw + double(out.w) * double(out.h) * (2.0 + perTexel);
}

GLuint GraphRunner::OutputTensorTexture(int index) const {
  // Returns only the first part's texture. Build allows the Tensors form one part per output, and
  // the Picture output has no array texture, giving 0.
  if (!Exists() || index < 0 || index >= OutputCount()) return 0;
  const int texture = textureOfSlot_[size_t(plan_.outputSlots[size_t(index)])];
  return texture < 0 ? 0 : textures_[size_t(texture)].Name();
}

bool GraphRunner::RunFromInputTensor() {
  if (!Exists()) return false;
  // Every draw but the stretch's.
  size_t first = 0;
  while (first < draws_.size() && draws_[first].step < 1) ++first;
  // Skipping the stretch means the null picture is never bound.
  Execute(first, draws_.size(), 0, 1.0f, 1.0f);
  return true;
}

bool GraphRunner::RunOnInput(const std::vector<float>& input) {
  if (!Exists()) return false;
  const Shape& shape = InputShape();
  // The input is row-major height, width, channels: element (y, x, c) sits at (y*w + x)*channels +
  // c.
  if (int64_t(input.size()) != shape.Count()) return false;
  const int layers = SliceCount(shape.c);
  std::vector<float> texels(size_t(layers) * size_t(shape.h) * size_t(shape.w) * 4, 0.0f);
  for (int y = 0; y < shape.h; ++y) {
    for (int x = 0; x < shape.w; ++x) {
      for (int c = 0; c < shape.c; ++c) {
        // Channel c goes to layer c/4, component c%4. Unused components of the last layer keep the
        // 0 fill from above.
        size_t texel = (size_t(c / 4) * size_t(shape.h) + size_t(y)) * size_t(shape.w) + size_t(x);
        texels[texel * 4 + size_t(c % 4)] = input[(size_t(y) * size_t(shape.w) + size_t(x)) * size_t(shape.c) + size_t(c)];
      }
    }
  }
  const ffglex::ScopedDefaultPixelStore tightlyPacked;
  const size_t layerFloats = size_t(shape.h) * size_t(shape.w) * 4;
  // Each part's layers are uploaded at the origin of its larger stored texture; the padding beyond
  // w x h is untouched.
  for (int first = 0, part = 0; first < layers; first += capacity_.partLayers, ++part) {
    ScopedArrayBinding bind(TextureOf(plan_.inputSlot, part));
    glTexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, 0, 0, 0, shape.w, shape.h, std::min(layers - first, capacity_.partLayers),
                    GL_RGBA, GL_FLOAT, texels.data() + size_t(first) * layerFloats);
  }
  return RunFromInputTensor();
}

bool GraphRunner::ReadOutput(std::vector<float>* values, int index) const {
  if (!Exists() || index < 0 || index >= OutputCount()) return false;
  const Shape& shape = OutputShape(index);
  const size_t w = size_t(shape.w), h = size_t(shape.h), c = size_t(shape.c);
  values->assign(w * h * c, 0.0f);
  const ffglex::ScopedDefaultPixelStore tightlyPacked;
  // The Picture output is drawn with flipped rows (flipRows in Execute), so copying stored row
  // h-1-y to row y restores top-first order.
  if (output_ && index == 0) {
    std::vector<float> rows(w * h);
    ffglex::Scoped2DTextureBinding bind(output_.Name());
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RED, GL_FLOAT, rows.data());
    for (size_t y = 0; y < h; ++y) std::copy_n(rows.begin() + std::ptrdiff_t((h - 1 - y) * w), w, values->begin() + std::ptrdiff_t(y * w));
    return true;
  }
  const int layers = SliceCount(shape.c);
  // Whole stored textures come back, so indexing uses the padded sizes and keeps only the first w
  // x h texels of each layer.
  const size_t storedW = size_t(NotPowerOfTwo(shape.w)), storedH = size_t(NotPowerOfTwo(shape.h));
  std::vector<float> texels(size_t(layers) * storedH * storedW * 4);
  for (int first = 0, part = 0; first < layers; first += capacity_.partLayers, ++part) {
    ScopedArrayBinding bind(TextureOf(plan_.outputSlots[size_t(index)], part));
    glGetTexImage(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA, GL_FLOAT, texels.data() + size_t(first) * storedH * storedW * 4);
  }
  for (size_t y = 0; y < h; ++y) {
    for (size_t x = 0; x < w; ++x) {
      for (size_t k = 0; k < c; ++k)
        (*values)[(y * w + x) * c + k] = texels[((k / 4 * storedH + y) * storedW + x) * 4 + k % 4];
    }
  }
  return true;
}

void GraphRunner::Execute(size_t firstDraw, size_t endDraw, GLuint picture, float maxU, float maxV) {
  // Draws [firstDraw, endDraw) in order, each reading tensors earlier draws wrote. Program, vertex
  // array and weight point are held by scoped bindings for the loop.
  if (firstDraw >= endDraw) return;
  vyr::gpu::PassScope scope(vyr::gpu::PassScope::OffscreenTargets{});
  const ffglex::ScopedUniformBufferPoint weightsPoint(kWeightsBinding);
  ffglex::ScopedShaderBinding programBinding(0, vyr::gpu::ProgramToRestore());
  ffglex::ScopedVAOBinding vertexArrayBinding(vertexArray_.Name(), 0);
  for (size_t index = firstDraw; index < endDraw; ++index) {
    const Draw& draw = draws_[index];
    const Step& step = plan_.steps[draw.step];
    const Shape& out = plan_.slots[size_t(step.output)];
    const NetworkProgram::Locations& at = draw.program->Uniforms();
    scope.SetTarget(draw.framebuffer.Name(), uint32_t(out.w), uint32_t(out.h));
    glUseProgram(draw.program->Name());
    auto size = [&](GLint sizeAt, GLint layersAt, int slot) {
      if (slot < 0) return;
      const Shape& s = plan_.slots[size_t(slot)];
      if (sizeAt >= 0) glUniform2i(sizeAt, s.w, s.h);
      if (layersAt >= 0) glUniform1i(layersAt, SliceCount(s.c));
    };
    // A draw that leaves partial sums finishes nothing: the last draw of the split does.
    const bool finishes = draw.slices.finishes;
    glUniform2i(at.outputSize, out.w, out.h);
    glUniform1i(at.outputLayers, SliceCount(out.c));
    // 1 only for the Picture output, whose rows ReadOutput flips back.
    glUniform1i(at.flipRows, textureOfSlot_[size_t(step.output)] < 0 ? 1 : 0);
    glUniform1i(at.firstSlice, draw.slices.first);
    // Activation and residual apply only on the finishing draw, because the partial sums of a
    // split are not yet the layer's full result.
    glUniform4i(at.activationLoops, finishes && step.activation == Activation::Relu,
                finishes && step.activation == Activation::HardSwish, finishes && step.activation == Activation::Logistic,
                finishes && step.activation == Activation::Relu6);
    glUniform1i(at.residualLoops, finishes && step.residual >= 0);
    glUniform1i(at.gateLoops, step.gate >= 0);
    glUniform1i(at.addendLoops, step.addend >= 0);
    glUniform1i(at.firstInput, draw.slices.firstInput);
    glUniform1i(at.inputLayers, draw.slices.inputs);
    glUniform1i(at.partialLoops, draw.slices.continues);
    size(at.sourceSize, at.sourceLayers, step.source);
    size(at.gateSize, at.gateLayers, step.gate);
    size(at.addendSize, at.addendLayers, step.addend);
    glUniform2i(at.kernelSize, step.kernelW, step.kernelH);
    glUniform2i(at.stride, step.strideW, step.strideH);
    glUniform2i(at.padBefore, step.padLeft, step.padTop);
    glUniform2f(at.visible, maxU, maxV);
    glUniform1i(at.channels, out.c);
    glUniform1f(at.divisor, step.divisor);
    if (at.pieceShapes >= 0) {
      // Width, height and channels of source, gate, addend and residual, in that order; absent
      // pieces stay 0.
      GLint pieces[12] = {};
      const int slots[4] = {step.source, step.gate, step.addend, step.residual};
      for (int i = 0; i < 4; ++i) {
        if (slots[i] < 0) continue;
        const Shape& s = plan_.slots[size_t(slots[i])];
        pieces[3 * i] = s.w;
        pieces[3 * i + 1] = s.h;
        pieces[3 * i + 2] = s.c;
      }
      glUniform3iv(at.pieceShapes, 4, pieces);
    }
    glUniform1i(at.axis, step.axis);
    glUniform2i(at.blocks, draw.slices.firstBlock, draw.slices.endBlock);
    const DrawSlices::Parts& parts = draw.slices.parts;
    const int partLayers = capacity_.partLayers;
    // The first absolute layer held by each bound part: part 2 with partLayers 8 starts at layer
    // 16.
    glUniform4i(at.firstLayers, parts.source * partLayers, parts.gate * partLayers, parts.addend * partLayers,
                parts.residual * partLayers);
    // Only the stretch reads the host picture, as a plain 2D texture.
    if (step.kind == StepKind::Stretch) {
      scope.BindTexture(kSourceUnit, picture, GL_TEXTURE_2D);
    } else {
      scope.BindTexture(kSourceUnit, TextureOf(step.source, parts.source), GL_TEXTURE_2D_ARRAY);
    }
    scope.BindTexture(kGateUnit, TextureOf(step.gate, parts.gate), GL_TEXTURE_2D_ARRAY);
    scope.BindTexture(kAddendUnit, TextureOf(step.addend, parts.addend), GL_TEXTURE_2D_ARRAY);
    scope.BindTexture(kResidualUnit, TextureOf(step.residual, parts.residual), GL_TEXTURE_2D_ARRAY);
    scope.BindTexture(kPartialUnit, draw.partial != 0 ? draw.partial : empty_.Name(), GL_TEXTURE_2D_ARRAY);
    if (draw.weightOffset >= 0) {
      // Binds weightVectors vec4s (16 bytes each) from the draw's aligned offset; MakeDraws pads
      // the buffer so this block never runs past its end.
      glBindBufferRange(GL_UNIFORM_BUFFER, kWeightsBinding, weights_.Name(), draw.weightOffset,
                        GLsizeiptr(capacity_.weightVectors) * 16);
    }
    glDrawArrays(GL_TRIANGLES, 0, 3);
  }
}

}  // namespace vyr::network
