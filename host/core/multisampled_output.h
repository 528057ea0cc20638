#pragma once
// A host framebuffer with several samples per pixel, as hosts that anti-alias their
// compositions hand to plugins. Resolved into a single-sample framebuffer to be read.
// Needs a current context; leaves the framebuffer bindings to the caller.
#include <string>

#include "kit/ffglex/FFGLObject.h"

namespace vyr::host {

class MultisampledOutput {
 public:
  // RGBA16F like FrameHost's output, with `samples` samples (clamped to what GL offers).
  bool Create(int width, int height, int samples, std::string* error);
  void Reset();
  bool Matches(int width, int height) const { return framebuffer_ && width == width_ && height == height_; }

  uint32_t Framebuffer() const { return framebuffer_.Name(); }
  // Binds it (draw and read), sets the viewport and clears it to transparent black.
  void BindAndClear() const;
  // Averages the samples into `framebuffer` of the same size; leaves it bound.
  void ResolveInto(uint32_t framebuffer) const;

 private:
  ffglex::GLRenderbuffer colour_;
  ffglex::GLFramebuffer framebuffer_;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace vyr::host
