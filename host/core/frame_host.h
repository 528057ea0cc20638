#pragma once
// The host side of one plugin frame: a host-owned input texture and the host's output
// framebuffer. Pixel buffers are RGBA, premultiplied, top row first (as images are stored);
// GL rows run bottom-up, so uploads and readbacks flip. Needs a current context; every
// method leaves the state contract's default state behind.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "kit/FFGL.h"

namespace vyr::host {

struct FrameHostSize {
  int inputWidth = 0;
  int inputHeight = 0;
  // Allocated size of the input texture, at least the input size; 0 means the same. A
  // larger one makes plugins scale their uvs by maxUV, as real hosts may.
  int inputHardwareWidth = 0;
  int inputHardwareHeight = 0;
  int outputWidth = 0;
  int outputHeight = 0;
};

class FrameHost {
 public:
  FrameHost() = default;
  FrameHost(const FrameHost&) = delete;
  FrameHost& operator=(const FrameHost&) = delete;

  // Input: RGBA8 with linear filtering and no mipmaps, so the texture is complete. Output:
  // RGBA16F, so a plugin's out-of-range or non-finite colours stay visible to the checks,
  // with a depth and stencil buffer, as a host that masks its compositions has.
  bool Create(const FrameHostSize& size, std::string* error);
  // Releases the GL objects (context current). The destructor does not touch GL.
  void Destroy();

  const FrameHostSize& size() const { return size_; }
  // For an instance that was sent code 49 with cap 16: its textures hold the top row at
  // GL row 0, so uploads and readbacks keep the row order.
  void SetTopLeftOrigin(bool topLeft) { topLeftOrigin_ = topLeft; }

  // `rgba` holds inputWidth x inputHeight pixels.
  void UploadInput(const std::vector<uint8_t>& rgba);
  FFGLTextureStruct InputTexture() const;
  // Fills the input texture beyond the picture (the padding of a larger allocation) with one
  // colour, as a host's stale pixels; no effect without padding.
  void FillInputPadding(const std::array<uint8_t, 4>& rgba);
  // On: the input texture filters nearest and minifies from mipmap levels that hold another
  // picture, as a host's own texture settings may; off: linear without mipmaps, as made.
  void SetStaleInputFiltering(bool on);
  // A 16-bit composition's input: an RGBA32F texture holding the picture's colours doubled,
  // above alpha where they go over (kOverBright) or clipped to it (kClipped, the
  // premultiplied picture a key should see of it); kBytes is the RGBA8 picture, as made.
  enum class InputRange { kBytes, kClipped, kOverBright };
  void SetInputRange(InputRange range);

  uint32_t OutputFramebuffer() const { return outputFramebuffer_; }
  uint32_t OutputTexture() const { return outputTexture_; }
  FFGLViewportStruct OutputViewport() const;
  // What a host does right before a GL plugin call: binds its framebuffer (draw and read)
  // and sets the viewport to the output.
  void BindOutput() const;
  // Clears the output to transparent black.
  void ClearOutput() const;
  // Reads the output as floats (outputWidth x outputHeight x 4); leaves the output bound.
  void ReadOutput(std::vector<float>* rgba) const;

 private:
  // The last picture into the input texture, in its present format.
  void UploadRows() const;
  std::vector<float> DoubledTexels() const;

  FrameHostSize size_;
  bool topLeftOrigin_ = false;
  uint32_t inputTexture_ = 0;
  std::vector<uint8_t> inputRows_;  // the last picture uploaded, in GL's row order
  InputRange range_ = InputRange::kBytes;
  bool staleLevelsMade_ = false;
  uint32_t outputTexture_ = 0;
  uint32_t outputFramebuffer_ = 0;
  uint32_t outputStencil_ = 0;
};

}  // namespace vyr::host
