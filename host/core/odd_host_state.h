#pragma once
// GL state that some hosts leave around a plugin call: a scissor box, their own sampler
// objects, another active texture unit, their own program, buffers (uniform block binding
// points too) and vertex array, a multisampled framebuffer, top-left texture orientation
// (asked for by code 49), pixel store settings of a partial upload, stale pixels in the
// input's padding, the input texture's own filtering (nearest, with stale mipmap levels), a
// stencil test that lets through the scissor box's area only, or an over-bright input (a
// 16-bit composition) whose clip to premultiplied values is the plain twin's picture
// (FrameHost::InputRange: the plain twin is shown the clip). A
// plugin must draw the same picture under any of them (inside the box) and leave them as it
// found them. The scissor box, samplers, multisampling, pixel store, padding, filtering,
// stencil and over-bright input are allowed by the state contract; the unit, program and
// buffers break it, as careless hosts do.
#include <array>
#include <string>
#include <vector>

#include "host/core/frame_host.h"
#include "kit/ffglex/FFGLObject.h"

namespace vyr::host {

enum OddHostKind : unsigned {
  kOddScissor = 1u << 0,
  kOddSamplers = 1u << 1,
  kOddActiveUnit = 1u << 2,
  kOddProgram = 1u << 3,
  kOddBuffers = 1u << 4,
  kOddMultisample = 1u << 5,
  kOddTopLeft = 1u << 6,
  kOddPixelStore = 1u << 7,
  kOddPadding = 1u << 8,
  kOddFilters = 1u << 9,
  kOddStencil = 1u << 10,
  kOddOverBright = 1u << 11,
};
constexpr unsigned kEveryOddKind = (1u << 12) - 1;

// "scissor+program"; "default" for none.
std::string OddKindNames(unsigned kinds);
// A comma-separated list of scissor, samplers, unit, program, buffers, multisample,
// top-left, pixel-store, padding, filters, stencil, over-bright, or "all".
bool ParseOddKinds(const std::string& list, unsigned* kinds, std::string* error);

struct OddHostState {
  unsigned kinds = 0;
  std::array<int, 4> scissorBox{};  // x, y, width, height in GL's bottom-up pixels; the stencil's too
  int activeUnit = 1;               // the unit left active, 1 to 15
};

// The host's own objects that the odd states bind, and the states themselves. Needs a
// current context; Create before use, Reset before the context goes.
class OddHostObjects {
 public:
  bool Create(std::string* error);
  void Reset();

  // Sets the state's bindings and switches (not the framebuffer, viewport or orientation),
  // and the format, padding and filtering of `input`, the host's input texture. The stencil goes
  // into the framebuffer bound for drawing.
  void Apply(const OddHostState& state, FrameHost& input) const;
  // Puts back the contract's defaults and the input as FrameHost makes it (an over-bright
  // input as its clip).
  void Undo(const OddHostState& state, FrameHost& input) const;
  // The state a call must leave as it found it, as "name value" pairs: the scissor test and
  // box, the sampler bindings, the uniform block binding points and the pixel store, which
  // the contract leaves to the host. (A plugin may put the contract's unit, program and
  // buffers back where a host broke the contract.)
  std::vector<std::string> KeptState() const;

 private:
  ffglex::GLSampler sampler_;
  ffglex::GLProgram program_;
  ffglex::GLBuffer buffer_;
  ffglex::GLVertexArray vertexArray_;
};

// One line per value in `after` that is not as in `before` ("program 3 became 0").
std::vector<std::string> ChangedState(const std::vector<std::string>& before, const std::vector<std::string>& after);

}  // namespace vyr::host
